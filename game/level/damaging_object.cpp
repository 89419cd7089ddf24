/*
 * Shows the blood stages by holding the clip on one frame of its sequence at a time. The stage
 * count has to be known before a frame is set, so InitDamagingObject and Explode both ask for it
 * first, and whichever comes first does the counting.
 */
#include "game/level/damaging_object.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(DamagingObject, MovieClipBase) {
  t.Field("_currentFrame", &DamagingObject::_currentFrame);
}

void DamagingObject::Start() {
  if (!_isBaseInited) InitMovieClipBase(0, false);
  InitDamagingObject();
}

void DamagingObject::CountDamageFrames() {
  if (_framesCounted) return;
  _framesCounted = true;
  _totalFrames = 0;
  AnimationMovieClipController* clip = baseReady() ? GetAnimationOfMovieClip() : nullptr;
  if (clip && clip->sequenceArray && clip->sequenceArray->count(kStagesSequence))
    _totalFrames = clip->GetFrameCountOfAnimation(kStagesSequence);
  if (_totalFrames <= 0) {
    if (clip) eng::Log::Warn("sharp object \"", name(), "\": its clip has no \"", kStagesSequence, "\"; it never gets bloody");
    _currentFrame = 0;
    return;
  }
  // With 4 stages the valid range is 0 to 3, so a start stage of 6 becomes 3 and -1 becomes 0.
  int clamped = std::clamp(_currentFrame, 0, _totalFrames - 1);
  if (clamped != _currentFrame) {
    eng::Log::Warn("sharp object \"", name(), "\": start stage ", _currentFrame, " is outside its ", _totalFrames,
                   " blood stages; it starts at stage ", clamped);
    _currentFrame = clamped;
  }
}

void DamagingObject::InitDamagingObject() {
  CountDamageFrames();
  if (_totalFrames <= 0) return;
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->SetConcreteFrame(kStagesSequence, _currentFrame);
}

void DamagingObject::Explode(eng::SceneObject* object) {
  if (_isFullDestroyed) return;
  // A blast calls once for each collider it reaches.
  if (object && _lastCause.Get() == object) return;
  // Only the latest cause is kept for the comparison. Calls with a null cause are never merged, so
  // each one counts.
  _lastCause = eng::Handle<eng::SceneObject>(object);
  CountDamageFrames();
  if (_totalFrames <= 0) return;
  // With 3 stages, starting at 0, two kills show frames 1 and 2. The third reaches 3, sets the
  // flag and leaves frame 2 on screen.
  ++_currentFrame;
  if (_currentFrame >= _totalFrames) {
    _currentFrame = _totalFrames;
    _isFullDestroyed = true;
    return;
  }
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->SetConcreteFrame(kStagesSequence, _currentFrame);
}

}  // namespace game
