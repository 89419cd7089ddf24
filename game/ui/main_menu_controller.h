#pragma once
// The main menu: play (the rooms), the eliminator levels, the achievements screen, options with
// the credits behind them, and a share button that opens the publisher's page. The back key asks
// whether to quit.
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace eng {
class Text;
}

namespace game {

class MainMenuController : public eng::Component {
 public:
  using Sender = eng::SceneObject*;

  // A panel covers the menu (the saw keeps still meanwhile).
  static inline bool uiOverManuPresent = false;
  // The menu has been shown once in this run.
  static inline bool menuWasShowed = false;
  static void ResetStaticsForTests() {
    uiOverManuPresent = false;
    menuWasShowed = false;
  }

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::TemplateRef OptionsTemplate;
  eng::TemplateRef InfoPanel;
  eng::TemplateRef CloseGamePanelTemplate;
  eng::Handle<eng::Text> bombsForSharing;  // "+N" on the share button
  eng::Handle<eng::SceneObject> shareBadge;  // the tag behind that text, hidden with it
  eng::Handle<eng::SceneObject> eliminatorButton;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // ---- Buttons --------------------------------------------------------------------------------
  void PlayButtonPressed();
  void EliminatorButtonPressed();
  void AchievementsButtonPressed();
  void OpenOptions();
  void ShareButtonPressed();
  // Asked by the quit question.
  void CloseQuitGameMessage();

  // ---- Bus handlers ---------------------------------------------------------------------------
  void _CloseOptions(Sender sender);
  void OpenInfoPanel(Sender sender);
  void CloseInfoPanel(Sender sender);

  // What is open over the menu (tests, reports).
  eng::SceneObject* optionsPanel() const { return _optionsPanel.Get(); }
  eng::SceneObject* infoPanel() const { return _infoPanel.Get(); }
  eng::SceneObject* quitMessage() const { return _quitGameMessage.Get(); }
  bool socialRoutineRunning() const { return _socialRoutineRunning; }

 private:
  void _CheckShareLabel();
  void _SetShareLabelShown(bool shown);
  void _StartSocialPage();
  eng::Routine _SocialPageRoutine();
  bool _AnythingOverMenu() const;

  eng::Handle<eng::SceneObject> _optionsPanel;
  eng::Handle<eng::SceneObject> _infoPanel;
  eng::Handle<eng::SceneObject> _quitGameMessage;
  bool _infoPanelOpening = false;
  bool _leaving = false;
  // Set in the frame a panel over the menu closed, so that the same back-key press does not
  // also open the quit question.
  bool _closedSomethingThisFrame = false;
  bool _socialRoutineRunning = false;
  bool _sentToBackground = false;
  eng::RoutineHandle _socialRoutine;
};

}  // namespace game
