#pragma once
// A bat or a crow that now and then crosses a level's sky, from one side to the other and back
// at a random height, crying once on the way; at daybreak it fades away.
#include "engine/audio/sound_source.h"
#include "engine/base/math.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"


namespace game {

class FlyingThingController : public MovieClipBase {
 public:
  // The base drawing order of the next flying thing; every level start puts it back.
  static constexpr int kLevelStartOrder = 10000;
  static constexpr int kOrderStep = 100;
  static inline int order = kLevelStartOrder;
  static constexpr const char* kTween = "flyingThingTween";
  static constexpr const char* kSequence = "onlyOneAnimation";
  static constexpr float kSideOffset = 3;
  static constexpr float kFadePerFrame = 0.1f;

  // ---- Set in the scene -----------------------------------------------------------------------
  float delay = 80;  // the longest wait between flights, seconds
  float speed = 1;   // units a second
  eng::Handle<eng::SceneObject> endPoint;
  float minYInterval = 0;
  float maxYInterval = 0;
  bool flyBehindbackground = false;
  eng::Handle<eng::SoundSource> flyingThingAS;

  // ---- State ----------------------------------------------------------------------------------
  eng::Vec3 _initPoint{}, _endPoint{}, _toWhereFly{}, _initPointTemp{}, _endPointTemp{};
  bool _inTheFirstPoint = true;
  bool _isFlying = false;
  bool _wasScreamed = false;
  float _whenToScream = 0;
  float _totalWay = 0;
  eng::Handle<eng::SpriteRenderer> _firstAnimationChild;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void _Fly();

 private:
  void _EndFly();
  void _DisappearFlying(eng::SceneObject*);
  void _Mirror();
  bool _listening = false;
  bool _disappearing = false;
};

}  // namespace game
