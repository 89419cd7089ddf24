#pragma once
// The options panel over the main menu: music and sound, the cloud save, the blood colour, the
// aim guide, the credits and the privacy-policy page, and the list of keys and pad buttons.
#include "engine/scene/handle.h"
#include "game/core/screen_links.h"
#include "game/ui/panel_base.h"

namespace eng {
class Image;
class Text;
class Toggle;
}  // namespace eng

namespace game {

class OptionsPanelController : public PanelBase {
 public:
  // The open options panel, or empty.
  static inline eng::Handle<OptionsPanelController> Instance;

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::Handle<eng::Image> soundButton;  // each switch has a child "off"
  eng::Handle<eng::Image> musicButton;
  eng::Handle<eng::Image> icloudButton;
  eng::Handle<eng::Toggle> redBloodToggle;
  eng::Handle<eng::Text> redBloodLabel;
  eng::Handle<eng::Toggle> aimGuideToggle;  // "AimGuideToggle": the level's aim guide

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void BackPuttonPressed() override { CloseOptionsPanel(); }

  void CloseOptionsPanel();
  void MusicSwitch();
  void SoundSwitch();
  void iCloudSwitch();
  void OpenInfoPanel();
  // The toggle's value-changed handler.
  void PressToggleBloodColor(const std::string& value);
  // The aim guide toggle's value-changed handler: stores the setting at once.
  void PressToggleAimGuide(const std::string& value);
  void OpenPrivatePolicyPage();

  void ValidateICloudButton();
  void ValidateBloodButton();
  void ShowBloodLabel(bool red);
  void ValidateSoundMusicButtons();
  void ValidateAimGuideToggle();

 private:
  void ChangeRedBloodToggle(bool on);
  bool _isBloodToggleWasChanged = false;
  bool _isSettingAimGuideToggle = false;
};

// What the cloud code and the root's counter reach through the shared link to the open panel.
class OptionsPanelLink : public OptionsPanelControllerBase {
 public:
  eng::Handle<OptionsPanelController> panel;
  void ValidateICloudButton() override;
  void ValidateBloodButton() override;
  void ValidateSoundMusicButtons() override;
};

}  // namespace game
