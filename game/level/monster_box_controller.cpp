/*
 * Breaks a box into flying boards and sets free the monsters inside. Start creates the monsters
 * from the placeholders under "mnstrs" and keeps them inactive, while a routine prepares the
 * boards. Explode, called from outside or by the height checks, hides the box, hands boards and
 * monsters to the box's parent and starts two routines that push them. The box object stays alive
 * for a while afterwards, because those routines run on it.
 */
#include "game/level/monster_box_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/core/game_manager.h"
#include "game/level/drop_sound_controller.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MonsterBoxController, StaticMovieClip) {
  using T = MonsterBoxController;
  t.Field("pushPiecesForce", &T::pushPiecesForce)
      .Field("pushMonstersForce", &T::pushMonstersForce)
      .Field("monstersLives", &T::monstersLives)
      .Field("crackSound", &T::crackSound)
      .Field("monsterBoxImage", &T::monsterBoxImage)
      .Field("yForDie", &T::yForDie)
      .Field("delayBeforeSharpKill", &T::delayBeforeSharpKill)
      .Field("monstersTemplates", &T::monstersTemplates)
      .Method("KillWithSharp", &T::KillWithSharp);
}

namespace {

// The template's own name: the last part of its path.
std::string TemplateName(const eng::TemplateRef& t) {
  // "monsters/green/Big" gives "Big"; a path without a slash is its own name.
  size_t slash = t.path.find_last_of('/');
  return slash == std::string::npos ? t.path : t.path.substr(slash + 1);
}

}  // namespace

const eng::TemplateRef* MonsterBoxController::TemplateFor(const std::string& name) const {
  // The name must match exactly, and the first match wins. The pointer leads into
  // monstersTemplates, so it holds only while that list is unchanged.
  for (const eng::TemplateRef& t : monstersTemplates)
    if (TemplateName(t) == name) return &t;
  return nullptr;
}

std::vector<std::string> MonsterBoxController::UnmatchedPlaceholders() const {
  std::vector<std::string> out;
  // Uses the same lookup as Start, so it tells beforehand which placeholders will yield no
  // monster. A box without a "mnstrs" child gives an empty list.
  if (eng::Transform* holder = transform().Find("mnstrs"))
    for (eng::Transform* p : holder->children())
      if (!TemplateFor(p->gameObject().name())) out.push_back(p->gameObject().name());
  return out;
}

int MonsterBoxController::MatchedPlaceholders() const {
  int n = 0;
  if (eng::Transform* holder = transform().Find("mnstrs"))
    for (eng::Transform* p : holder->children())
      if (TemplateFor(p->gameObject().name())) ++n;
  return n;
}

void MonsterBoxController::Start() {
  if (_set) return;
  _set = true;
  if (!_isInited) InitStaticMovieClip();
  _pieceControllers = ChildPieces(gameObject());
  StartRoutine(_PreparePieces());

  if (eng::Transform* holder = transform().Find("mnstrs")) {
    std::vector<eng::Transform*> placeholders = holder->children();
    for (eng::Transform* p : placeholders) {
      const eng::TemplateRef* templ = TemplateFor(p->gameObject().name());
      if (!templ) {
        eng::Log::Warn("monster box \"", name(), "\": placeholder \"", p->gameObject().name(),
                       "\" names no template of monstersTemplates; no monster comes from it");
        continue;
      }
      eng::SceneObject* m = eng::Instantiate(*templ, p->position());
      auto* monster = m ? m->GetComponent<MonstrController>() : nullptr;
      if (!monster) continue;
      // Parented with its world position kept, so the hidden monster travels with the box and
      // comes out where the box breaks.
      m->transform().SetParent(&transform(), true);
      monster->Init();
      m->SetActive(false);
      _monstersControllers.emplace_back(monster);
    }
  }
  // Drawn once per box: the first check comes after 2 s, later ones at this fixed period, such as
  // every 3.1 s.
  float period = eng::Rng::Global().Range(2.0f, 4.0f);
  InvokeRepeating("_CheckHeight", 2, period, [this] { _CheckHeight(); });
}

eng::Routine MonsterBoxController::_PreparePieces() {
  for (const auto& handle : _pieceControllers) {
    // One board per frame spreads the cost. Explode may prepare the boards while this routine is
    // still running; without the pieceInited check a released board would be hidden again.
    if (PieceController* piece = handle.Get(); piece && !piece->pieceInited()) {
      piece->InitPiece();
      piece->gameObject().SetActive(false);
    }
    co_await eng::NextFrame();
  }
}

void MonsterBoxController::_CheckHeight() {
  if (transform().position().y < kFallOutHeight) Explode(nullptr);
}

void MonsterBoxController::Update() {
  // Checked every frame against the box's own limit, whereas _CheckHeight tests the common
  // kFallOutHeight on its slower timer.
  if (!_isDead && transform().position().y < yForDie) Explode(nullptr);
}

void MonsterBoxController::Explode(eng::SceneObject*) {
  LevelController* level = LevelController::levelController.Get();
  // Without a level nothing is marked, so a later call can still break the box. After that the
  // flag lets the break happen once, whichever check or caller comes first.
  if (!level || _isDead) return;
  _isDead = true;
  _isDying = true;
  CancelInvoke("_CheckHeight");
  // The box object lingers until its delayed removal, so its collider and physics are switched off
  // now, to keep the unseen box out of the way of what flies out.
  if (eng::Collider* c = GetComponent<eng::Collider>()) c->SetEnabled(false);
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) body->SetIsKinematic(true);
  if (eng::SpriteRenderer* image = monsterBoxImage.Get()) image->SetEnabled(false);
  else if (eng::SpriteRenderer* own = spriteRenderer()) own->SetEnabled(false);
  GameManager::Instance().PlaySound(crackSound.Get());
  level->ReportDyingCP(&gameObject());

  eng::SceneObject* parent = gameObject().parent();
  // Boards not yet prepared (a box broken in its first frames) are prepared here.
  ReleasePieces(_pieceControllers, parent);
  StartRoutine(_PushPieces(_pieceControllers));

  std::vector<eng::Handle<MonstrController>> released;
  for (auto& handle : _monstersControllers) {
    MonstrController* monster = handle.Get();
    if (!monster) continue;
    // The monsters must leave the box before it is destroyed, or they would be destroyed with it.
    // A box without a parent releases them to the top of the scene.
    monster->transform().SetParent(parent ? &parent->transform() : nullptr, true);
    monster->gameObject().SetActive(true);
    monster->MakeLive();
    // Set after MakeLive, so the box's own values are the last ones written.
    monster->lives = monstersLives;
    monster->delayBeforeSharpKill = delayBeforeSharpKill;
    released.push_back(handle);
  }
  StartRoutine(_PushMonsters(released));
  DestroyJointsReferences();
  // The delay must outlast both push routines, which handle one item per frame: ten boards need
  // about ten frames.
  eng::Destroy(&gameObject(), kRemoveAfterBreak);
}

eng::Routine MonsterBoxController::_PushPieces(PieceList pieces) {
  auto& rng = eng::Rng::Global();
  for (const auto& handle : pieces) {
    if (PieceController* piece = handle.Get()) {
      // Boards fly a little more to the left than to the right.
      eng::Vec2 impulse(rng.Range(-6.0f, 5.0f), rng.Range(6.0f, 8.0f));
      // The force scales the impulse but not the spin: (-6, 8) with a force of 0.5 becomes (-3,
      // 4).
      piece->ApplyImpulse(impulse * pushPiecesForce, rng.Range(-0.2f, 0.2f));
    }
    co_await eng::NextFrame();
  }
}

// Takes the list by value, because the routine goes on over later frames, when the local list in
// Explode no longer exists.
eng::Routine MonsterBoxController::_PushMonsters(std::vector<eng::Handle<MonstrController>> monsters) {
  auto& rng = eng::Rng::Global();
  for (const auto& handle : monsters) {
    if (MonstrController* monster = handle.Get()) {
      if (auto* drop = monster->GetComponent<DropSoundController>()) drop->preventArrangeSound = false;
      if (auto* body = monster->GetComponent<eng::RigidBody>()) {
        eng::Vec2 impulse(rng.Range(-6.0f, 6.0f), rng.Range(6.0f, 8.0f));
        body->AddImpulse(impulse * pushMonstersForce);
        body->AddAngularImpulse(rng.Range(-0.2f, 0.2f));
      }
    }
    co_await eng::NextFrame();
  }
}

}  // namespace game
