#pragma once
// Small clips built by hand for the movie-clip tests: a clip object named like its clip, one
// part object per id with a sprite renderer and a reattachment component.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/animations_storage.h"
#include "game/animation/reattach_sprite_for_object.h"
#include "support/engine_fixture.h"

namespace game::clip_test {

// Shorter than a 1/60 s frame: such a clip ticks once every frame.
inline constexpr float kEveryFrame = 0.016f;

inline eng::SpriteRef SpriteNamed(const std::string& name) {
  auto s = std::make_shared<eng::Sprite>();
  s->name = name;
  return s;
}

// A part object under `parent`, drawing sprite `sprite` (none when empty).
inline eng::SceneObject* AddPart(eng::SceneObject* parent, const std::string& name, const std::string& sprite,
                                 bool withReattach = true) {
  eng::SceneObject* part = eng::SceneObject::Create(name, parent);
  auto* renderer = part->AddComponent<eng::SpriteRenderer>();
  if (!sprite.empty()) renderer->sprite = SpriteNamed(sprite);
  if (withReattach) part->AddComponent<ReattachSpriteForObject>();
  return part;
}

// The clip's main child with parts named by `ids`, under `parent` when given.
inline AnimationMovieClipController* MakeClip(const std::string& clip, const std::vector<std::string>& ids,
                                              eng::SceneObject* parent = nullptr) {
  eng::SceneObject* root = eng::SceneObject::Create(clip, parent);
  for (const auto& id : ids) AddPart(root, id, clip + "_" + id);
  return root->AddComponent<AnimationMovieClipController>();
}

inline eng::SpriteRenderer* Part(AnimationMovieClipController* c, const std::string& id) {
  eng::Transform* t = c->transform().Find(id);
  return t ? t->gameObject().GetComponent<eng::SpriteRenderer>() : nullptr;
}

inline bool Shown(AnimationMovieClipController* c, const std::string& id) { return Part(c, id)->enabled(); }

class ClipTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    AnimationsStorage::Reset();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    AnimationsStorage::Reset();
  }
};

}  // namespace game::clip_test
