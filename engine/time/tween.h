#pragma once
// Named tweens on scene objects: move, scale, rotate, shake and plain values, by duration or by
// speed, in local or world space, on game or real time. Starting a move, scale, rotate or shake
// stops a running tween of the same kind on the same object, so a new motion replaces the old.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/rng.h"
#include "engine/scene/handle.h"
#include "engine/time/easing.h"

namespace eng {

class SceneObject;

enum class LoopType { None, Loop, PingPong };

struct TweenOptions {
  std::string name;
  float time = 1;       // seconds
  float speed = 0;      // units (or degrees) a second; when > 0 it sets the time from the distance
  float delay = 0;      // seconds before it starts
  Ease ease = kDefaultEase;
  bool local = false;   // local placement instead of world
  bool realtime = false;  // ignores the time scale
  LoopType loop = LoopType::None;
  std::function<void()> onComplete;     // at the end (every cycle when looping)
  std::function<void(float)> onUpdate;  // value tweens: the current value
};

enum class TweenKind { Move, Scale, Rotate, ShakePosition, ShakeRotation, Value };

struct TweenId {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Tweens {
 public:
  TweenId MoveTo(SceneObject* target, Vec3 to, TweenOptions options);
  TweenId ScaleTo(SceneObject* target, Vec3 to, TweenOptions options);
  // About z, in degrees; no shortest-path wrapping, so 720 spins twice.
  TweenId RotateTo(SceneObject* target, float toDegrees, TweenOptions options);
  // Random offsets within ±amount that die away over the time; the placement is restored at the end.
  TweenId ShakePosition(SceneObject* target, Vec3 amount, TweenOptions options);
  TweenId ShakeRotation(SceneObject* target, Vec3 amountDegrees, TweenOptions options);
  // `owner` (may be null) only scopes the tween for StopByName/Stop and ends it if it dies.
  TweenId ValueTo(SceneObject* owner, float from, float to, TweenOptions options);

  void StopByName(SceneObject* target, std::string_view name);
  void StopByName(std::string_view name);  // on every object
  void Stop(SceneObject* target);
  void Stop(TweenId id);
  bool IsRunning(SceneObject* target, std::string_view name) const;
  bool IsRunning(TweenId id) const;
  size_t count() const;

  void Advance(float gameDelta, float realDelta);
  void Clear() { tweens_.clear(); }

 private:
  struct Tween {
    uint32_t id;
    TweenKind kind;
    Handle<SceneObject> target;
    bool hasTarget;
    TweenOptions opt;
    Vec3 from, to;     // positions, scales, or (z) rotations / values in x
    bool started = false;
    bool stopped = false;
    float elapsed = 0;
    float waited = 0;
    float duration = 0;
    bool forward = true;
  };
  TweenId Add(TweenKind kind, SceneObject* target, Vec3 to, Vec3 from, TweenOptions options);
  void Begin(Tween& t);
  void Apply(Tween& t, float progress);
  void Finish(Tween& t);
  Vec3 Read(const Tween& t) const;

  std::vector<std::unique_ptr<Tween>> tweens_;
  uint32_t nextId_ = 1;
  Rng shakeRng_{0x5eed};
};

// The running engine's tweens.
Tweens& TweenService();

}  // namespace eng
