// The options panel over the main menu: the music and sound switches' looks and events, the blood
// toggle (its first change silent), the cloud switch on and off and without a signed-in player,
// the privacy page, the credits and closing.
#include "menus_fixture.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/constants.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/options_panel_controller.h"

namespace menus_testing {
namespace {

using game::Constants;
using game::GameState;
using game::OptionsPanelController;

class OptionsPanel : public MenusTest {
 protected:
  // Gives null when the panel did not open, so callers assert on the result before they use it.
  // Anything the start-up or the panel should find must be set before this call.
  OptionsPanelController* Open() {
    StartGame();
    Click("OptionsButton");
    Frames(2);
    return OptionsPanelController::Instance.Get();
  }
  // Looks at the mark's own active flag, not at whether its parents are active. A button without
  // an "off" child counts as not showing it, but the button itself must exist.
  bool OffShown(const std::string& button) {
    eng::Transform* off = Find(button)->transform().Find("off");
    return off && off->gameObject().activeSelf();
  }
  eng::Color ColourOf(const std::string& button) { return FindComponent<eng::Image>(button)->color; }
  eng::Toggle* blood() { return FindComponent<eng::Toggle>("BloodToggle"); }
  void CheckBloodToggle(int stored);
};

TEST_F(OptionsPanel, MusicAndSoundSwitchesShowTheirSettingAndCountTheTurns) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(manager().gameState, GameState::OPTIONS);
  struct Case {
    const char* button;
    const char* key;
    const char* event;
  };
  // Both switches start on, and each is turned off and on again. Two clicks give two events and
  // leave the setting as it was found.
  for (const Case& c : {Case{"MusicButton", "MUSIC_SETTING_KEY", "Music Turn"}, Case{"SoundButton", "SOUND_SETTING_KEY", "Sound Turn"}}) {
    SCOPED_TRACE(c.button);
    EXPECT_FALSE(OffShown(c.button));
    EXPECT_EQ(ColourOf(c.button), Constants::ENABLED_COLOR);
    ASSERT_TRUE(Click(c.button));
    EXPECT_EQ(prefs().GetInt(c.key), 0);
    EXPECT_TRUE(OffShown(c.button));
    EXPECT_EQ(ColourOf(c.button), Constants::HALF_ENABLED_COLOR);
    EXPECT_EQ(LastEvent(c.event)["state"], "off");
    // The cloud text holds entries of the form key#value$. Searching with the closing $ matches
    // the whole value, so "#0$" cannot be found in a longer number that merely starts with 0.
    EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find(std::string(c.key) + "#0$"), std::string::npos);
    ASSERT_TRUE(Click(c.button));
    EXPECT_EQ(prefs().GetInt(c.key), 1);
    EXPECT_FALSE(OffShown(c.button));
    EXPECT_EQ(LastEvent(c.event)["state"], "on");
    EXPECT_EQ(EventCount(c.event), 2u);
  }
  EXPECT_FALSE(game::InitGame::Instance->combineSettingsCloudFlags) << "this device's settings win the next merge";
}

// The first value change after the panel opens plays no click and counts no event, whether the
// panel's start makes it (the stored colour differs from the toggle's layout) or the player does.
void OptionsPanel::CheckBloodToggle(int stored) {
  const bool startSetsToggle = stored != 1;  // the layout has the toggle on
  StartGame();
  // Stored before the options are opened, since the panel takes the toggle's state from it when it
  // starts.
  prefs().SetInt("RED_BLOOD_STATE_KEY", stored);
  Click("OptionsButton");
  Frames(2);
  ASSERT_NE(blood(), nullptr);
  EXPECT_EQ(blood()->isOn, stored == 1);
  auto* label = Find("BloodToggle")->transform().Find("Label")->gameObject().GetComponent<eng::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color, stored == 1 ? Constants::BLOOD_COLOR : Constants::NO_BLOOD_COLOR);
  // Clicks heard so far, perhaps the one that opened the panel among them, are left out by
  // comparing with this reading.
  size_t clicks = ClickSounds();
  blood()->SetIsOn(!blood()->isOn);  // the player's first change
  EXPECT_EQ(prefs().GetInt("RED_BLOOD_STATE_KEY"), stored == 1 ? 0 : 1);
  EXPECT_EQ(manager().bloodColor, stored == 1 ? Constants::NO_BLOOD_COLOR : Constants::BLOOD_COLOR);
  // With 1 stored the toggle already fits, so the player's change is the silent first one: 0
  // events. With 0 stored the panel has switched the toggle off and used up the silence, so the
  // player's change counts: 1 event.
  EXPECT_EQ(EventCount("Blood Turn"), startSetsToggle ? 1u : 0u);
  EXPECT_EQ(ClickSounds() - clicks, startSetsToggle ? 1u : 0u);
  // The second change by the player is counted in both cases and brings back the stored value:
  // "red" for 1, "green" for 0.
  blood()->SetIsOn(!blood()->isOn);
  EXPECT_EQ(LastEvent("Blood Turn")["state"], stored == 1 ? "red" : "green");
  EXPECT_EQ(prefs().GetInt("RED_BLOOD_STATE_KEY"), stored);
  EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find("RED_BLOOD_STATE_KEY#" + std::to_string(stored) + "$"),
            std::string::npos);
}

TEST_F(OptionsPanel, TheBloodTogglesFirstChangeIsSilentWhenThePlayerMakesIt) { CheckBloodToggle(1); }
TEST_F(OptionsPanel, TheBloodTogglesFirstChangeIsSilentWhenThePanelMakesIt) { CheckBloodToggle(0); }

TEST_F(OptionsPanel, TheCloudSwitchTurnsSavingOffAndOnForASignedInPlayer) {
  // Set before the game starts, because the sign-in is tried during start-up.
  gameService->signInResult = platform::SignInResult::Success;
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(gameService->signedIn);
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 1);
  EXPECT_EQ(ColourOf("CloudButton"), Constants::ENABLED_COLOR);
  // Set to 1 first, so that the 0 found after the click shows that switching off clears it.
  prefs().SetInt("SPECIAL_ICLOUD_KEY", 1);
  ASSERT_TRUE(Click("CloudButton"));
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 0);
  EXPECT_EQ(prefs().GetInt("SPECIAL_ICLOUD_KEY"), 0);
  EXPECT_EQ(ColourOf("CloudButton"), Constants::HALF_ENABLED_COLOR);
  EXPECT_TRUE(OffShown("CloudButton"));
  // Start-up may have opened saves already, so only the growth by one is checked.
  size_t opens = gameService->opens.size();
  ASSERT_TRUE(Click("CloudButton"));
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 1);
  EXPECT_FALSE(OffShown("CloudButton"));
  EXPECT_EQ(gameService->opens.size(), opens + 1) << "turning it on synchronises";
}

TEST_F(OptionsPanel, WithoutASignedInPlayerTheCloudSwitchIsGreyAndSignsIn) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_FALSE(gameService->signedIn);
  EXPECT_EQ(ColourOf("CloudButton"), Constants::DISABLED_COLOR);
  EXPECT_FALSE(OffShown("CloudButton"));
  // Start-up has already asked once or more and failed, so the click is judged by one further
  // request.
  int requests = gameService->signInRequests;
  gameService->signInResult = platform::SignInResult::Success;
  // Switched off by hand, so the 1 found below must come from the sign-in and not from an earlier
  // value.
  prefs().SetInt("CAN_SEND_ICLOUD_KEY", 0);
  ASSERT_TRUE(Click("CloudButton"));
  EXPECT_EQ(gameService->signInRequests, requests + 1);
  // The result of the sign-in is given a few frames to reach the settings and the button's colour.
  Frames(3);
  EXPECT_EQ(prefs().GetInt("SHOULD_TO_LOGIN_IN_SOCIAL_KEY"), 1);
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 1);
  EXPECT_EQ(ColourOf("CloudButton"), Constants::ENABLED_COLOR);
}

TEST_F(OptionsPanel, PrivacyCreditsAndClosing) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Click("PrivacyButton"));
  ASSERT_EQ(openedLinks.size(), 1u);
  EXPECT_EQ(openedLinks[0], "https://larkmoor.games/privacy");
  EXPECT_EQ(EventCount("Private Policy"), 1u);

  // The credits open over the options, which wait for them without taking clicks.
  ASSERT_TRUE(Click("InfoButton"));
  Seconds(1);
  EXPECT_EQ(manager().gameState, GameState::INFO_PANEL);
  EXPECT_EQ(EventCount("Credits"), 1u);
  // A button that is not interactable refuses Click, which is how the options stay closed to the
  // player under the credits.
  EXPECT_FALSE(FindComponent<eng::Button>("MusicButton")->interactable);
  ASSERT_TRUE(Click("CloseCreditsButton"));
  Seconds(1.5);
  EXPECT_EQ(Find("InfoPanel"), nullptr);
  EXPECT_EQ(manager().gameState, GameState::OPTIONS);
  EXPECT_TRUE(FindComponent<eng::Button>("MusicButton")->interactable);

  ASSERT_TRUE(Click("CloseButton"));
  // The game state and the menu's flag change with the click itself, while the panel object is
  // given another second to go. Only then are both Instance pointers expected to be empty.
  EXPECT_EQ(manager().gameState, GameState::MAIN_MENU);
  EXPECT_FALSE(game::MainMenuController::uiOverManuPresent);
  Seconds(1);
  EXPECT_FALSE(OptionsPanelController::Instance);
  EXPECT_FALSE(game::OptionsPanelControllerBase::Instance);
  EXPECT_EQ(Find("OptionsPanel"), nullptr);
}

}  // namespace
}  // namespace menus_testing
