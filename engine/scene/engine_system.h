#pragma once
// A part of the engine with its own place in the frame (the renderer, physics, audio, the
// interface's event system). Systems are called in the order they were added.

namespace eng {

class SceneObject;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Step 1, after input is updated: the interface dispatches pointer events here.
  virtual void AfterInput() {}
  // Step 2, after a scene swap.
  virtual void AfterSceneChange() {}
  // Step 4: one fixed step of `dt` seconds (physics, then its contact calls).
  virtual void FixedStep(float dt) {}
  // Step 6, after the scheduler and tweens.
  virtual void AfterScheduler() {}
  // Step 8: draw the frame.
  virtual void Render() {}
  // After the routines that wait for the end of the frame.
  virtual void EndOfFrame() {}
  // Before the engine shuts down.
  virtual void Shutdown() {}
};

}  // namespace eng
