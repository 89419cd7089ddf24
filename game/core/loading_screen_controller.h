#pragma once
// The loading screen on the application root: it fades the screen to black with a "loading"
// label, loads the next scene in the background, holds half a second and fades back in. It runs
// one fade at a time; each entry point stops the running one first.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class LoadingScreenController : public eng::Component {
 public:
  // Set in the scene: the label (a localized text) and the full-screen black background.
  eng::Handle<eng::Text> label;
  eng::Handle<eng::Image> background;

  std::string tempSceneName;
  std::function<void()> tempAction;

  void Awake() override;
  void OnEnable() override;

  // Fade to black with the label, load the scene, fade back; run pAfter at the very end.
  void FadeCloseOpenScene(const std::string& sceneName, std::function<void()> pAfter);
  // Fade the background alone to black, then run the action.
  void FadeClose(std::function<void()> pAction);
  // Fade the background from where it is to clear, hide it, then run the action.
  void FadeOpen(std::function<void()> pAction);

  // What is shown now (reports and tests).
  float backgroundAlpha() const { return backgroundAlpha_; }
  float labelAlpha() const { return labelAlpha_; }
  bool backgroundShown() const { return backgroundShown_; }
  bool labelShown() const { return labelShown_; }
  bool fading() const { return static_cast<bool>(fade_); }

 private:
  eng::Routine CloseOpenScene();
  eng::Routine CloseBackground();
  eng::Routine OpenBackground();
  eng::Routine FadeOutAfterLoad(bool loaded);
  void StopFade();
  void SetAlphas(float backgroundAlpha, float labelAlpha);
  void Show(bool backgroundShown, bool labelShown);
  void LocalizeLabel();
  // Pushes the opacities and the shown flags to the label's text and the background's image.
  void ApplyLook();

  float backgroundAlpha_ = 0;
  float labelAlpha_ = 0;
  bool backgroundShown_ = false;
  bool labelShown_ = false;
  bool localizedOnce_ = false;
  eng::RoutineHandle fade_;
  std::shared_ptr<eng::AsyncLoad> load_;
};

}  // namespace game
