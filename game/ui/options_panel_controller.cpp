/*
 * Shows the player's settings as switches and toggles and writes changes back. Stored preferences
 * are the source: the Validate methods redraw the controls from them, and the button handlers
 * write a value, then redraw. Start publishes the panel in Instance and its OptionsPanelLink in
 * the base class's Instance, through which other code can ask for a redraw; OnDestroy withdraws
 * both. Closing and the info panel are only announced on the notification bus, so the panel does
 * not remove itself.
 */
#include "game/ui/options_panel_controller.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/level/aim_guide_controller.h"
#include "game/ui/switch_analytics.h"
#include "platform/analytics.h"
#include "platform/link_opener.h"
#include "platform/link_settings.h"
#include "platform/profile.h"
#include "platform/services.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(OptionsPanelController, PanelBase) {
  t.Field("soundButton", &OptionsPanelController::soundButton)
      .Field("musicButton", &OptionsPanelController::musicButton)
      .Field("icloudButton", &OptionsPanelController::icloudButton)
      .Field("redBloodToggle", &OptionsPanelController::redBloodToggle)
      .Field("redBloodLabel", &OptionsPanelController::redBloodLabel)
      .Field("aimGuideToggle", &OptionsPanelController::aimGuideToggle)
      .Method("CloseOptionsPanel", &OptionsPanelController::CloseOptionsPanel)
      .Method("MusicSwitch", &OptionsPanelController::MusicSwitch)
      .Method("SoundSwitch", &OptionsPanelController::SoundSwitch)
      .Method("iCloudSwitch", &OptionsPanelController::iCloudSwitch)
      .Method("OpenInfoPanel", &OptionsPanelController::OpenInfoPanel)
      .Method("PressToggleBloodColor", &OptionsPanelController::PressToggleBloodColor)
      .Method("PressToggleAimGuide", &OptionsPanelController::PressToggleAimGuide)
      .Method("OpenPrivatePolicyPage", &OptionsPanelController::OpenPrivatePolicyPage)
      .Method("ValidateICloudButton", &OptionsPanelController::ValidateICloudButton);
}

namespace {

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }
bool SignedIn() { return platform::Services::gameService().IsSignedIn(); }
bool IsIPhone() { return platform::Profile::Get().isIPhone; }

// Tints the switch and shows or hides its child named "off"; a missing image or child is skipped.
void DrawSwitch(eng::Image* image, const eng::Color& color, bool offShown) {
  if (!image) return;
  image->color = color;
  if (eng::Transform* off = image->gameObject().transform().Find("off")) off->gameObject().SetActive(offShown);
}

// Gives null for an unset or vanished image instead of reaching through it.
eng::SceneObject* ObjectOf(const eng::Handle<eng::Image>& image) {
  eng::Image* i = image.Get();
  return i ? &i->gameObject() : nullptr;
}

}  // namespace

void OptionsPanelController::Awake() {
  // Reuses a link already on the object, otherwise adds one. It has to exist before Start, which
  // looks it up to publish it.
  auto* link = GetComponent<OptionsPanelLink>();
  if (!link) link = gameObject().AddComponent<OptionsPanelLink>();
  link->panel = this;
}

void OptionsPanelController::Start() {
  Instance = this;
  OptionsPanelControllerBase::Instance = GetComponent<OptionsPanelLink>();
  InitPanel(nullptr);
  if (InitGame* root = Root()) root->SetMusicAndSoundFromSettings();
  ValidateSoundMusicButtons();
  ValidateICloudButton();
  ValidateBloodButton();
  ValidateAimGuideToggle();
}

void OptionsPanelController::ValidateAimGuideToggle() {
  eng::Toggle* toggle = aimGuideToggle.Get();
  if (!toggle) return;
  // Showing the stored setting is not the player's change.
  _isSettingAimGuideToggle = true;
  // A change event raised inside SetIsOn reaches PressToggleAimGuide with the flag up and returns
  // there, without a click, a save or an event.
  toggle->SetIsOn(AimGuideController::IsSwitchedOn());
  _isSettingAimGuideToggle = false;
}

void OptionsPanelController::PressToggleAimGuide(const std::string&) {
  eng::Toggle* toggle = aimGuideToggle.Get();
  if (!toggle || _isSettingAimGuideToggle) return;
  PlayButtonClick();
  auto& prefs = Prefs();
  prefs.SetInt(AimGuideController::kSettingKey, toggle->isOn ? 1 : 0);
  prefs.Save();
  eng::Log::Info(toggle->isOn ? "aim guide on" : "aim guide off");
  platform::Analytics::Get().CustomEvent("Aim Guide Turn", {{"state", toggle->isOn ? "on" : "off"}});
}

void OptionsPanelController::OnDestroy() {
  // Each handle is cleared only while it still points here, so a newer panel that has registered
  // itself stays.
  if (Instance.Get() == this) Instance.Reset();
  if (OptionsPanelControllerBase::Instance.Get() == GetComponent<OptionsPanelLink>())
    OptionsPanelControllerBase::Instance.Reset();
}

void OptionsPanelController::ValidateSoundMusicButtons() {
  GameManager::Instance().ValidateMusicSoundButtons(ObjectOf(musicButton), ObjectOf(soundButton));
}

void OptionsPanelController::ValidateICloudButton() {
  eng::Image* button = icloudButton.Get();
  if (!button) return;
  // Three looks: ENABLED when syncing is on, HALF_ENABLED with the "off" mark when it is available
  // but switched off, DISABLED without the mark when the cloud is not available.
  if (GameManager::Instance().nativeCloudAvailabilityFlag) {
    bool on = Prefs().GetInt(Constants::CAN_SEND_ICLOUD_KEY) == 1;
    DrawSwitch(button, on ? Constants::ENABLED_COLOR : Constants::HALF_ENABLED_COLOR, !on);
  } else {
    DrawSwitch(button, Constants::DISABLED_COLOR, false);
  }
  // The switch works only for a player signed in to the game service.
  if (!(IsIPhone() || SignedIn())) DrawSwitch(button, Constants::DISABLED_COLOR, false);
}

// Takes one of three ways: with the cloud available and the player ready it flips the stored
// setting; on an iPhone without the cloud it turns the setting on and calls for a sync; otherwise
// it asks for sign-in and leaves the setting to the callback.
void OptionsPanelController::iCloudSwitch() {
  PlayButtonClick();
  GameManager& manager = GameManager::Instance();
  auto& prefs = Prefs();
  bool ready = SignedIn() || IsIPhone();
  if (manager.nativeCloudAvailabilityFlag && ready) {
    if (prefs.GetInt(Constants::CAN_SEND_ICLOUD_KEY) == 1) {
      prefs.SetInt(Constants::CAN_SEND_ICLOUD_KEY, 0);
      // Switching off clears the special key as well; switching on does not set it here.
      prefs.SetInt(Constants::SPECIAL_ICLOUD_KEY, 0);
    } else {
      prefs.SetInt(Constants::CAN_SEND_ICLOUD_KEY, 1);
      manager.SyncOrInitGP();
    }
  } else if (IsIPhone()) {
    prefs.SetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY, 1);
    prefs.SetInt(Constants::CAN_SEND_ICLOUD_KEY, 1);
    manager.SyncOrInitGP();
  } else {
    // The sign-in may finish after the panel has closed, so the callback holds a handle, not this;
    // on success the setting is stored either way and only the redraw needs the panel.
    eng::Handle<OptionsPanelController> self(this);
    platform::Services::gameService().SignIn([self](platform::SignInResult result) {
      if (result != platform::SignInResult::Success) return;
      auto& store = Prefs();
      store.SetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY, 1);
      store.SetInt(Constants::CAN_SEND_ICLOUD_KEY, 1);
      // Saved here too, as the Save at the end of iCloudSwitch may have run before the answer
      // came.
      store.Save();
      if (GameManager* gm = GameManager::instance) gm->SyncOrInitGP();
      if (OptionsPanelController* panel = self.Get()) panel->ValidateICloudButton();
    });
  }
  prefs.Save();
  ValidateICloudButton();
}

void OptionsPanelController::ValidateBloodButton() {
  InitGame::ValidateBlood();
  bool red = Prefs().GetInt(Constants::RED_BLOOD_STATE_KEY) == 1;
  if (eng::Toggle* toggle = redBloodToggle.Get()) toggle->SetIsOn(red);
  ShowBloodLabel(red);
}

void OptionsPanelController::ShowBloodLabel(bool red) {
  eng::Text* label = redBloodLabel.Get();
  if (!label) return;
  // The label names the colour the player gets now, in that colour.
  label->color = GameManager::Instance().bloodColor;
  label->text = Utils::GetLocalizedString(red ? "_loc_optionsBlood" : "_loc_optionsBloodGreen").text;
}

void OptionsPanelController::PressToggleBloodColor(const std::string&) {
  eng::Toggle* toggle = redBloodToggle.Get();
  if (!toggle) return;
  // The first change after the panel opens is the panel setting the toggle to the stored colour
  // (or the player's very first touch): it makes no sound and counts no event.
  if (_isBloodToggleWasChanged) {
    PlayButtonClick();
    platform::Analytics::Get().CustomEvent("Blood Turn", {{"state", toggle->isOn ? "red" : "green"}});
  }
  // Set on the first call whether or not it was the player's; that call still stores the colour
  // below, only silently.
  _isBloodToggleWasChanged = true;
  ChangeRedBloodToggle(toggle->isOn);
}

// The order matters: the value is stored before ValidateBlood, and ShowBloodLabel reads bloodColor
// after it. The save and the cleared combineSettingsCloudFlags come before the sync, so
// SyncOrInitGP starts from the new state.
void OptionsPanelController::ChangeRedBloodToggle(bool on) {
  GameManager& manager = GameManager::Instance();
  eng::Log::Info(on ? "red blood on" : "red blood off");
  manager.SetSyncedInt(Constants::RED_BLOOD_STATE_KEY, on ? 1 : 0);
  InitGame::ValidateBlood();
  ShowBloodLabel(on);
  manager.StoreSaveDictionary();
  Prefs().Save();
  if (InitGame* root = Root()) root->combineSettingsCloudFlags = false;
  manager.SyncOrInitGP();
}

void OptionsPanelController::CloseOptionsPanel() {
  if (InitGame* root = Root()) root->SetMusicAndSoundFromSettings();
  NotificationCenter::getI().postNotification(Constants::CLOSE_OPTIONS_NOTIFY, &gameObject());
}

void OptionsPanelController::MusicSwitch() {
  // Redraws only when SwitchMusic reports true; the sound switch below redraws each time.
  if (SwitchMusic()) ValidateSoundMusicButtons();
}

void OptionsPanelController::SoundSwitch() {
  SwitchSound();
  ValidateSoundMusicButtons();
}

void OptionsPanelController::OpenInfoPanel() {
  NotificationCenter::getI().postNotification(Constants::OPEN_INFO_PANEL_NOTIFY, &gameObject());
}

void OptionsPanelController::OpenPrivatePolicyPage() {
  PlayButtonClick();
  const std::string& page = platform::Links().privacyPolicy;
  // With an empty link nothing opens, while the click and the event still happen.
  if (!page.empty()) platform::OpenLink(page);
  platform::Analytics::Get().CustomEvent("Private Policy");
}

// ---- The shared link ---------------------------------------------------------------------------

void OptionsPanelLink::ValidateICloudButton() {
  // The handle gives null once the panel is gone, so a late call through the link does nothing;
  // the two methods below work the same way.
  if (OptionsPanelController* p = panel.Get()) p->ValidateICloudButton();
}
void OptionsPanelLink::ValidateBloodButton() {
  if (OptionsPanelController* p = panel.Get()) p->ValidateBloodButton();
}
void OptionsPanelLink::ValidateSoundMusicButtons() {
  if (OptionsPanelController* p = panel.Get()) p->ValidateSoundMusicButtons();
}

}  // namespace game
