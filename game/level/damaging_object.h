#pragma once
// The picture of a sharp object (a spike, a blade, a falling weight) that gets one stage
// bloodier with every kill: the frames of its clip's "onlyOneAnimation" are the stages, frame 0
// clean. After the last stage it stays as it is. A monster that dies on it asks for the step
// (Explode); so does an explosion when the object is not tagged "Sharp".
#include "engine/scene/handle.h"
#include "game/animation/movie_clip_base.h"

namespace game {

class DamagingObject : public MovieClipBase {
 public:
  static constexpr const char* kStagesSequence = "onlyOneAnimation";

  int _totalFrames = 0;   // blood stages, clean one included
  int _currentFrame = 0;  // the stage shown; a designer may start it further on
  bool _isFullDestroyed = false;

  // Counts the stages and shows stage `_currentFrame` (kept inside the sequence).
  void InitDamagingObject();
  // One stage bloodier. Nothing once the last stage was passed, nor for an object whose clip
  // has no stages (a plain sprite, or a clip without the sequence). One cause (a monster's
  // death, one blast) makes one stage, however many of the object's colliders it reached.
  void Explode(eng::SceneObject* object) override;

  void Start() override;

 protected:
  // Reads the number of stages from the clip, once; an object without a clip has none. A
  // designer's start stage past the end is brought back to the last stage.
  void CountDamageFrames();
  bool damageFramesCounted() const { return _framesCounted; }

 private:
  bool _framesCounted = false;
  eng::Handle<eng::SceneObject> _lastCause;
};

}  // namespace game
