#pragma once
// The panel a level opens when the player pauses: the level's number, the music and sound
// switches, replay, back to the level list, and resume.
#include <string>

#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class Image;
class Text;
class RectTransform;
}  // namespace eng

namespace game {

class PauseMenuController : public PanelBase {
 public:
  using Sender = eng::SceneObject*;

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::Handle<eng::Image> soundButton;  // each switch has a child "off"
  eng::Handle<eng::Image> musicButton;
  eng::Handle<eng::Text> _numLevel;
  eng::Handle<eng::RectTransform> soundButtonRect;
  eng::Handle<eng::RectTransform> musicButtonRect;
  eng::Handle<eng::RectTransform> resetButtonRest;
  eng::Handle<eng::RectTransform> backLevelSelectorButtonRect;
  float soundYspec = 0;
  float musicYspec = 0;
  float resetYspec = 0;
  float backLevelsYspec = 0;
  float numYspec = 0;

  // The level's label: "- N -" in eliminator level N, "R-L" in level L of room R.
  static std::string LevelLabel(bool eliminator, int room, int level, int eliminatorLevel);

  void Start() override;
  void OnDestroy() override;
  void BackPuttonPressed() override;

  void ClosePauseMenu();
  // The back key, and a pad's Start (which paused the level) resumes it.
  void Update() override;
  void ResetLevel();
  // The replay, recorded under `event` (the R key's own event); false when it was refused.
  bool ResetWithEvent(const std::string& event);
  void BackToLevelSelector();
  void MusicSwitch();
  void SoundSwitch();
  // The game-wide one-second tick: the switches follow the settings.
  void UpdateCounter(Sender sender);

  bool canInteract() const { return _canInteract; }

 private:
  void _Refresh();
  bool _canInteract = true;
  bool _subscribed = false;
};

}  // namespace game
