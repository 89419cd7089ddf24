/*
 * Changes an object's placement, or a plain number, over the time handed to Advance. The public
 * starters all go through Add, which stores the tween without touching the object. Advance waits
 * out the delay, has Begin read the starting value, calls Apply on the frames in between, and
 * settles the end of each cycle. Stopping a tween only sets a flag; Advance erases the flagged
 * ones after its loop, so callbacks may start and stop tweens while the list is being walked.
 */
#include "engine/time/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace eng {

Tweens& TweenService() { return Engine::Get().tweens(); }

namespace {
// Value tweens write only through their own onUpdate, so several on one owner can run side by
// side.
bool Replaces(TweenKind kind) { return kind != TweenKind::Value; }
}  // namespace

TweenId Tweens::Add(TweenKind kind, SceneObject* target, Vec3 to, Vec3 from, TweenOptions options) {
  // The replaced tween is only flagged: a callback inside Advance can get here, and erasing would
  // shift the entries being indexed. Its onComplete does not run.
  if (target && Replaces(kind)) {
    for (auto& t : tweens_)
      if (t->kind == kind && t->target == target) t->stopped = true;
  }
  auto t = std::make_unique<Tween>();
  t->id = nextId_++;
  t->kind = kind;
  t->target = Handle<SceneObject>(target);
  t->hasTarget = target != nullptr;
  t->opt = std::move(options);
  t->to = to;
  t->from = from;
  TweenId id{t->id};
  tweens_.push_back(std::move(t));
  return id;
}

TweenId Tweens::MoveTo(SceneObject* target, Vec3 to, TweenOptions o) { return Add(TweenKind::Move, target, to, {}, std::move(o)); }
TweenId Tweens::ScaleTo(SceneObject* target, Vec3 to, TweenOptions o) {
  o.local = true;
  return Add(TweenKind::Scale, target, to, {}, std::move(o));
}
TweenId Tweens::RotateTo(SceneObject* target, float to, TweenOptions o) { return Add(TweenKind::Rotate, target, {0, 0, to}, {}, std::move(o)); }
TweenId Tweens::ShakePosition(SceneObject* target, Vec3 amount, TweenOptions o) {
  return Add(TweenKind::ShakePosition, target, amount, {}, std::move(o));
}
TweenId Tweens::ShakeRotation(SceneObject* target, Vec3 amount, TweenOptions o) {
  return Add(TweenKind::ShakeRotation, target, amount, {}, std::move(o));
}
TweenId Tweens::ValueTo(SceneObject* owner, float from, float to, TweenOptions o) {
  return Add(TweenKind::Value, owner, {to, 0, 0}, {from, 0, 0}, std::move(o));
}

// Reads the property this kind changes, in the space Apply writes it, so that start and end values
// share the same coordinates. Rotations travel in z.
Vec3 Tweens::Read(const Tween& t) const {
  SceneObject* o = t.target.Get();
  if (!o) return {};
  const Transform& tr = o->transform();
  switch (t.kind) {
    case TweenKind::Move:
    case TweenKind::ShakePosition: return t.opt.local ? tr.localPosition() : tr.position();
    case TweenKind::Scale: return tr.localScale();
    case TweenKind::Rotate:
    case TweenKind::ShakeRotation: return {0, 0, t.opt.local ? tr.localRotation() : tr.rotation()};
    case TweenKind::Value: return t.from;
  }
  return {};
}

// Runs once, after the delay, so the motion starts from where the object is by then, not from
// where it was when the tween was added.
void Tweens::Begin(Tween& t) {
  t.started = true;
  if (t.kind != TweenKind::Value) t.from = Read(t);
  t.duration = t.opt.time;
  // The speed sets the duration: a move over 10 units at speed 4 takes 2.5 s. A shake has no
  // distance, so time * speed / speed gives its plain time back.
  if (t.opt.speed > 0) {
    float distance = 0;
    switch (t.kind) {
      case TweenKind::Move:
      case TweenKind::Scale: distance = Vec3::Distance(t.from, t.to); break;
      case TweenKind::Rotate: distance = std::fabs(t.to.z - t.from.z); break;
      case TweenKind::Value: distance = std::fabs(t.to.x - t.from.x); break;
      default: distance = t.opt.time * t.opt.speed; break;
    }
    t.duration = distance / t.opt.speed;
  }
}

// Every kind but Value needs a live target here; Advance stops a tween whose target has died
// before it gets this far.
void Tweens::Apply(Tween& t, float progress) {
  SceneObject* o = t.target.Get();
  float e = Evaluate(t.opt.ease, progress);
  auto setPos = [&](Vec3 p) { t.opt.local ? o->transform().SetLocalPosition(p) : o->transform().SetPosition(p); };
  auto setRot = [&](float r) { t.opt.local ? o->transform().SetLocalRotation(r) : o->transform().SetRotation(r); };
  switch (t.kind) {
    case TweenKind::Move: setPos(Vec3::Lerp(t.from, t.to, e)); break;
    case TweenKind::Scale: o->transform().SetLocalScale(Vec3::Lerp(t.from, t.to, e)); break;
    case TweenKind::Rotate: setRot(Lerp(t.from.z, t.to.z, e)); break;
    case TweenKind::ShakePosition: {
      // The range shrinks with the raw progress, not the eased one: an amount of 8 at progress
      // 0.75 leaves -2 to 2. Offsets are added to the stored start, so they do not pile up.
      float k = 1 - progress;
      Vec3 off{shakeRng_.Range(-t.to.x * k, t.to.x * k), shakeRng_.Range(-t.to.y * k, t.to.y * k),
               shakeRng_.Range(-t.to.z * k, t.to.z * k)};
      setPos(t.from + off);
      break;
    }
    case TweenKind::ShakeRotation: {
      float k = 1 - progress;
      setRot(t.from.z + shakeRng_.Range(-t.to.z * k, t.to.z * k));
      break;
    }
    case TweenKind::Value:
      if (t.opt.onUpdate) t.opt.onUpdate(Lerp(t.from.x, t.to.x, e));
      break;
  }
}

void Tweens::Finish(Tween& t) {
  // End values are exact: a shake puts the placement back, the others land on their target.
  switch (t.kind) {
    case TweenKind::ShakePosition:
      if (auto* o = t.target.Get()) t.opt.local ? o->transform().SetLocalPosition(t.from) : o->transform().SetPosition(t.from);
      break;
    case TweenKind::ShakeRotation:
      if (auto* o = t.target.Get()) t.opt.local ? o->transform().SetLocalRotation(t.from.z) : o->transform().SetRotation(t.from.z);
      break;
    default: Apply(t, 1); break;
  }
}

void Tweens::Advance(float gameDelta, float realDelta) {
  // Tweens added by callbacks land past `n` and wait for the next call; the second bound ends the
  // loop if onComplete clears the list.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    Tween* t = tweens_[i].get();
    if (t->stopped) continue;
    if (t->hasTarget && !t->target) {
      t->stopped = true;
      continue;
    }
    float dt = t->opt.realtime ? realDelta : gameDelta;
    if (!t->started) {
      t->waited += dt;
      if (t->waited < t->opt.delay) continue;
      // Time beyond the delay counts towards the motion: with a delay of 0.5 and 0.52 waited, the
      // first step is 0.02.
      dt = t->waited - t->opt.delay;
      Begin(*t);
    }
    t->elapsed += dt;
    // A duration of 0, as for a speed tween already at its goal, ends at once and never reaches
    // the division below.
    bool done = t->duration <= 0 || t->elapsed >= t->duration;
    if (!done) {
      float p = t->elapsed / t->duration;
      Apply(*t, t->forward ? p : 1 - p);
      continue;
    }
    if (t->forward || t->opt.loop != LoopType::PingPong) Finish(*t);
    else Apply(*t, 0);
    uint32_t id = t->id;
    // Copied, and called last, because the callback may clear the list and destroy `t`. Without a
    // loop the tween is already flagged, so IsRunning is false inside the callback.
    auto complete = t->opt.onComplete;
    if (t->opt.loop == LoopType::None) t->stopped = true;
    else {
      // The next cycle starts from 0, dropping any overshoot. A plain loop also puts moves, scales
      // and rotations back at their start now; for a value that would call onUpdate twice in one
      // frame.
      t->elapsed = 0;
      if (t->opt.loop == LoopType::PingPong) t->forward = !t->forward;
      else if (t->kind != TweenKind::Value && t->kind != TweenKind::ShakePosition && t->kind != TweenKind::ShakeRotation) Apply(*t, 0);
    }
    if (complete) complete();
    (void)id;
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const std::unique_ptr<Tween>& t) { return t->stopped; }),
                tweens_.end());
}

void Tweens::StopByName(SceneObject* target, std::string_view name) {
  for (auto& t : tweens_)
    if (t->target == target && t->opt.name == name) t->stopped = true;
}
void Tweens::StopByName(std::string_view name) {
  for (auto& t : tweens_)
    if (t->opt.name == name) t->stopped = true;
}
void Tweens::Stop(SceneObject* target) {
  for (auto& t : tweens_)
    if (t->target == target) t->stopped = true;
}
void Tweens::Stop(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id.id) t->stopped = true;
}
bool Tweens::IsRunning(SceneObject* target, std::string_view name) const {
  for (auto& t : tweens_)
    if (!t->stopped && t->target == target && t->opt.name == name) return true;
  return false;
}
bool Tweens::IsRunning(TweenId id) const {
  for (auto& t : tweens_)
    if (!t->stopped && t->id == id.id) return true;
  return false;
}
size_t Tweens::count() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->stopped) ++n;
  return n;
}

}  // namespace eng
