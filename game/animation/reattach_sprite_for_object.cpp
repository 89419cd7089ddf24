/*
 * Ties a scene object to its sprite by name: the object is saved with low-resolution art and looks
 * the same name up in the high-resolution store at run time. Init is the run-time path; it fills
 * in missing names from the object and then replaces the sprite on one target. Fix is the
 * authoring path, which works from the low-resolution sheets and is shared by FixSprite and
 * FixAllSceneSprites. Both paths meet in nameSprite and nameGroup, the keys of the lookup.
 */
#include "game/animation/reattach_sprite_for_object.h"

#include <string>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "game/animation/animation_settings.h"
#include "game/animation/animations_storage.h"

namespace game {

TC_REGISTER_COMPONENT(ReattachSpriteForObject) {
  t.Field("sr", &ReattachSpriteForObject::sr)
      .Field("im", &ReattachSpriteForObject::im)
      .Field("nameGroup", &ReattachSpriteForObject::nameGroup)
      .Field("nameSprite", &ReattachSpriteForObject::nameSprite)
      .Method("Init", &ReattachSpriteForObject::Init)
      .Method("FixSprite", &ReattachSpriteForObject::FixSprite);
}

namespace {

// Every sprite of the low-resolution sheets; every sheet number is tried, missing ones skipped.
std::vector<eng::SpriteRef> LowResolutionSprites() {
  std::vector<eng::SpriteRef> all;
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return all;
  for (int n = 0; n < AnimationsStorage::kMaxSheets; ++n) {
    // Sheets are numbered from 0, so the first name tried is atlasSD-0 and its file is
    // atlasSD-0.json.
    std::string sheet = std::string(ReattachSpriteForObject::kLowSheetName) + "-" + std::to_string(n);
    if (!engine->resources().Exists(sheet + ".json")) continue;
    if (auto sprites = eng::SpriteSheet::Load(engine->resources(), sheet))
      all.insert(all.end(), sprites->begin(), sprites->end());
  }
  return all;
}

void SetGroupFromName(ReattachSpriteForObject& r) {
  auto group = AnimationsStorage::GetNameGroupSprite(r.nameSprite);
  // A name without a group gives an empty string, so an earlier group does not linger beside a new
  // name.
  r.nameGroup = group ? std::string(*group) : std::string();
}

// A recorded name wins over whatever is on show; only without one is the name read back, from the
// renderer first and the image second.
void Fix(ReattachSpriteForObject& r, const std::vector<eng::SpriteRef>& lowSprites) {
  r.allSprites = lowSprites;
  auto* renderer = r.gameObject().GetComponent<eng::SpriteRenderer>();
  auto* image = r.gameObject().GetComponent<eng::Image>();
  if (!r.nameSprite.empty()) {
    eng::SpriteRef found;
    for (const auto& s : lowSprites)
      if (s->name == r.nameSprite) {
        found = s;
        break;
      }
    // With no match `found` is still empty, and that empty reference is what the renderer and
    // image receive.
    if (renderer) renderer->sprite = found;
    if (image) image->sprite = found;
  } else if (renderer && renderer->sprite) {
    r.nameSprite = renderer->sprite->name;
    r.sr = eng::Handle<eng::SpriteRenderer>(renderer);
  } else if (image && image->sprite) {
    r.nameSprite = image->sprite->name;
    r.im = eng::Handle<eng::Image>(image);
  }
  // Comes last, because the branches above may have just changed the name the group is taken from.
  SetGroupFromName(r);
}

}  // namespace

void ReattachSpriteForObject::Awake() {
  // A clip or static actor may have called Init before this object woke; Awake then has nothing
  // left to do.
  if (!inited) Init();
}

void ReattachSpriteForObject::RecordFromRenderer() {
  // Scenes written by hand may leave the references and names to be taken from the object
  // itself, which is what the authoring step would have recorded.
  if (!sr && !im) {
    if (auto* renderer = gameObject().GetComponent<eng::SpriteRenderer>()) sr = eng::Handle<eng::SpriteRenderer>(renderer);
    else if (auto* image = gameObject().GetComponent<eng::Image>()) im = eng::Handle<eng::Image>(image);
  }
  if (nameSprite.empty()) {
    if (eng::SpriteRenderer* renderer = sr.Get(); renderer && renderer->sprite) nameSprite = renderer->sprite->name;
    else if (eng::Image* image = im.Get(); image && image->sprite) nameSprite = image->sprite->name;
  }
  // A group saved in the scene is kept; only a missing one is worked out.
  if (nameGroup.empty() && !nameSprite.empty()) SetGroupFromName(*this);
}

void ReattachSpriteForObject::Init() {
  // Set before the early returns, so that Awake counts an Init that changed nothing as done. Init
  // itself does not test it: later calls repeat the lookup with the same name.
  inited = true;
  RecordFromRenderer();
  // A low device keeps the low-resolution sprite its scene was saved with.
  if (AnimationSettings::IsLowDevice()) return;
  if (nameSprite.empty()) return;  // nothing shown, nothing to swap
  // Without high-resolution sheets (tools, a build without them) the saved sprite stays.
  if (AnimationsStorage::groupedSprites.empty()) return;
  eng::SpriteRef sprite = AnimationsStorage::FindInSprites(nameSprite, nameGroup);
  if (!sprite) return;  // logged by the store; the low-resolution sprite stays
  if (eng::SpriteRenderer* renderer = sr.Get()) renderer->sprite = std::move(sprite);
  else if (eng::Image* image = im.Get()) image->sprite = std::move(sprite);
}

void ReattachSpriteForObject::FixSprite() { Fix(*this, LowResolutionSprites()); }

void ReattachSpriteForObject::FixAllSceneSprites() {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return;
  // Collected once and shared, since doing it for each component would load the same sheets again
  // and again.
  const std::vector<eng::SpriteRef> lowSprites = LowResolutionSprites();
  for (const auto& object : engine->world().objects()) {
    if (object->IsDestroyed()) continue;
    for (ReattachSpriteForObject* r : object->GetComponents<ReattachSpriteForObject>()) Fix(*r, lowSprites);
  }
}

void ReattachSpriteForObject::CheckAllSceneSprites() {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return;
  for (const auto& object : engine->world().objects()) {
    if (object->IsDestroyed()) continue;
    auto* renderer = object->GetComponent<eng::SpriteRenderer>();
    // Only sprite renderers are checked; an object that shows its sprite through an eng::Image
    // alone is passed over.
    if (!renderer) continue;
    if (!renderer->sprite) eng::Log::Warn("no sprite: ", object->name());
    else if (renderer->sprite->name.find("4096") != std::string::npos) eng::Log::Warn("some 4096 in: ", object->name());
  }
}

}  // namespace game
