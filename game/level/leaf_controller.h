#pragma once
// Leaves of a level's trees: each shows its night look until daybreak, then turns to its day
// look at its own pace; the falling-leaf particles thin out at sunrise.
#include "engine/fx/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"


namespace game {

class LeafController : public eng::Component {
 public:
  eng::Handle<eng::SceneObject> badLeaf;   // the night look
  eng::Handle<eng::SceneObject> goodLeaf;  // the day look
  float fadeSpeed = 1.5f;

  eng::Handle<eng::SpriteRenderer> _badLeafSR;
  eng::Handle<eng::SpriteRenderer> _goodLeafSR;

  void Start() override;
  void OnDestroy() override;

 private:
  void _StartFade(eng::SceneObject*);
  eng::Routine _Fade();
  bool _listening = false;
};

class LeavesPerticlesController : public eng::Component {
 public:
  eng::Handle<eng::ParticleEmitter> particleSystemController;
  bool isDisappearing = false;

  void Start() override;
  void OnDestroy() override;

 private:
  void _FadeLeaves(eng::SceneObject*);
  bool _listening = false;
};

}  // namespace game
