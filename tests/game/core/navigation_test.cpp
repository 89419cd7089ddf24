// Moving between scenes behind the loading screen: the fade frame by frame, the after-action,
// a scene that does not exist, the six navigation handlers, the break step, the pass-through
// scene and the small fade components.
#include "engine/audio/sound_source.h"
#include "engine/input/input_source.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/soft_mask.h"
#include "game/core/core_fixture.h"
#include "game/core/cut_off_fader.h"
#include "game/core/cut_off_slider.h"
#include "game/core/fade_container_script.h"
#include "game/core/loading_screen_controller.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameState;
using game::InitGame;
using game::LoadingScreenController;

// Steps a headless engine frame by frame and checks what the loading screen, the game manager and
// the fade components do at each point. The fixture adds small scenes to the game's data, and its
// level scenes hold a TestLevel that publishes itself on Awake. Navigation is started either
// directly on the loading screen or by posting a notification, and the tests then read the alpha,
// the target scene and the static flags. Frame counts assume 60 frames to the second.
class Navigation : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Set before the first scene loads, so sign-in already fails when the game starts up. The
    // service is not part of the engine, so it outlives the reset on the next line.
    gameService->signInResult = platform::SignInResult::Failure;
    engine_.reset();
    StartEngine(MakeContent(dir_, {
        {"scenes/target.json", SceneJson("target", R"([{"name": "TargetThing"}])")},
        {"scenes/1-1.json", SceneJson("1-1", R"([{"name": "LevelController", "components": [{"type": "TestLevel"}]}])")},
        {"scenes/2-7.json", SceneJson("2-7", R"([{"name": "LevelController", "components": [{"type": "TestLevel"}]}])")},
        {"scenes/_roomSelector.json", SceneJson("_roomSelector")},
        {"scenes/_levelSelector.json", SceneJson("_levelSelector")},
        {"scenes/relay.json", SceneJson("relay", R"([{"name": "Relay", "components": [{"type": "SceneRelayController"}]}])")},
    }));
    StartFromFirstScene();
    Frames(2);
  }
  // Usable only after StartFromFirstScene, since it goes through the InitGame instance.
  LoadingScreenController& screen() { return *InitGame::Instance->loadingScreenController; }

  testing_support::TempDir dir_;
};

TEST_F(Navigation, FadeCoversLoadsHoldsAndClearsBeforeTheAfterAction) {
  std::vector<float> alphas;
  // Stays -1 until the after-action runs, then holds the number of samples taken before that
  // frame. It also ends the loop below.
  int afterFrame = -1;
  std::string sceneAtAfter;
  bool clearAtAfter = false;
  screen().FadeCloseOpenScene("target", [&] {
    afterFrame = static_cast<int>(alphas.size());
    sceneAtAfter = engine().scenes().ActiveSceneName();
    clearAtAfter = !screen().backgroundShown() && screen().backgroundAlpha() == 0;
  });
  // Checked before a frame has run: the background and label are switched on by the call itself,
  // while the alpha rises later.
  EXPECT_TRUE(screen().backgroundShown());
  EXPECT_TRUE(screen().labelShown());
  // The whole change takes about 53 frames (10 to cover, some 32 held, 11 to clear), so 120 is
  // only a guard against waiting for ever.
  for (int i = 0; i < 120 && afterFrame < 0; ++i) {
    Frames(1);
    alphas.push_back(screen().backgroundAlpha());
  }
  ASSERT_GE(afterFrame, 0) << "the after-action ran";
  // Ten frames to cover the screen.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(alphas[i], 0.1f * (i + 1), 1e-4) << "frame " << i + 1;
  // Held while loading and for half a second of game time after the load.
  size_t firstDown = 10;
  while (firstDown < alphas.size() && alphas[firstDown] == 1.0f) ++firstDown;
  // Half a second is 30 frames. The four extra frames allow for the load itself.
  EXPECT_GE(firstDown - 10, 30u);
  EXPECT_LE(firstDown - 10, 34u);
  // Ten frames to clear it; the frame after finds it clear, hides it and runs the after-action.
  EXPECT_EQ(alphas.size() - firstDown, 11u);
  // The first falling frame shows 0.9 and the tenth 0.9 - 0.9 = 0.
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(alphas[firstDown + i], 0.9f - 0.1f * i, 1e-4);
  EXPECT_EQ(alphas.back(), 0.0f);
  EXPECT_EQ(sceneAtAfter, "target");
  EXPECT_TRUE(clearAtAfter);
  EXPECT_FALSE(screen().labelShown());
  EXPECT_NE(eng::FindObject("TargetThing"), nullptr);
}

TEST_F(Navigation, ASceneThatDoesNotExistKeepsTheCurrentSceneAndClearsTheScreen) {
  bool afterRan = false;
  screen().FadeCloseOpenScene("nowhere", [&] { afterRan = true; });
  // Two seconds are 120 frames, enough for a full cover, hold and clear.
  Seconds(2);
  EXPECT_TRUE(eng::Log::Contains("scene \"nowhere\" does not exist"));
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_init");
  EXPECT_FALSE(screen().backgroundShown());
  EXPECT_EQ(screen().backgroundAlpha(), 0.0f);
  EXPECT_FALSE(screen().fading());
  // The after-action is dropped when the load fails, so callers cannot rely on it as a sign that
  // the fade is over.
  EXPECT_FALSE(afterRan);
}

TEST_F(Navigation, ANewFadeReplacesTheSceneAndTheActionOfTheRunningOne) {
  int first = 0, second = 0;
  screen().FadeCloseOpenScene("_roomSelector", [&] { ++first; });
  // After four frames the cover is at about 0.4, so the first scene has not been loaded yet and
  // can still be replaced.
  Frames(4);
  screen().FadeCloseOpenScene("target", [&] { ++second; });
  Seconds(2);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "target");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(Navigation, BackgroundOnlyFadesCloseThenOpen) {
  int closed = -1, opened = -1, frame = 0;
  screen().FadeClose([&] { closed = frame; });
  EXPECT_FALSE(screen().labelShown());
  for (; frame < 30 && closed < 0; ++frame) Frames(1);
  // The callback sees frame before its increment. Steps 0 to 9 cover the screen and the step
  // numbered 10, the eleventh, reports it.
  EXPECT_EQ(closed, 10);
  EXPECT_EQ(screen().backgroundAlpha(), 1.0f);
  screen().FadeOpen([&] { opened = frame; });
  for (; frame < 60 && opened < 0; ++frame) Frames(1);
  // The counter stands at 11 when FadeOpen starts, and its eleventh step is number 21, so 21 - 10
  // = 11: ten steps to clear and one to report.
  EXPECT_EQ(opened - closed, 11);
  EXPECT_FALSE(screen().backgroundShown());
}

struct HandlerCase {
  std::string_view notification;
  std::string scene;
  // Expected flag values after the handler. Both flags are true before each post, so false marks
  // one the handler has to clear.
  bool openingFromMenu, shiftToNextRoom;
};

TEST_F(Navigation, EachNavigationNotificationFadesToItsScene) {
  const HandlerCase cases[] = {
      {Constants::PLAY_GAME_NOTIFY, "_roomSelector", true, false},
      {Constants::BACK_TO_MAIN_MENU_NOTIFY, "_mainMenu", true, true},
      {Constants::BACK_TO_ROOM_SELECTOR_NOTIFY, "_roomSelector", false, false},
      {Constants::BACK_TO_LEVEL_SELECTOR_NOTIFY, "_levelSelector", true, true},
  };
  for (const auto& c : cases) {
    // Flags the handler must leave alone stay as set here.
    game::RoomSelectorStatics::openingRoomSelectorFromMenu = true;
    game::RoomSelectorStatics::needShiftToNextRoom = true;
    // No frame runs between the posts, so no scene loads. Each post gives the running fade a new
    // target, and tempSceneName shows it at once.
    game::NotificationCenter::getI().postNotification(c.notification, nullptr);
    EXPECT_EQ(screen().tempSceneName, c.scene) << c.notification;
    EXPECT_EQ(game::RoomSelectorStatics::openingRoomSelectorFromMenu, c.openingFromMenu) << c.notification;
    EXPECT_EQ(game::RoomSelectorStatics::needShiftToNextRoom, c.shiftToNextRoom) << c.notification;
  }
}

TEST_F(Navigation, ARoomPressLoadsTheLevelSelectorATenthOfASecondLater) {
  game::NotificationCenter::getI().postNotification(Constants::ROOM_OPENED_NOTIFY, nullptr);
  // A tenth of a second is six frames: after five nothing may show yet, and after seven the fade
  // must have begun.
  Frames(5);
  EXPECT_FALSE(screen().backgroundShown());
  Frames(2);
  EXPECT_TRUE(screen().backgroundShown());
  EXPECT_EQ(screen().tempSceneName, "_levelSelector");
}

TEST_F(Navigation, StartLevelStopsTheMusicLoadsTheLevelAndTellsItOnceVisible) {
  // Room and level make the scene name, here 2 and 7 for "2-7".
  prefs().SetInt("currentRoom", 2);
  prefs().SetInt("currentLevelKey", 7);
  InitGame::Instance->PlayMusic(game::MusicType::MainMenu, true);
  game::NotificationCenter::getI().postNotification(Constants::START_LEVEL_NOTIFY, nullptr);
  EXPECT_TRUE(eng::Log::Contains("Start level"));
  EXPECT_EQ(game::SceneRelayController::sceneToLoadAfter, "2-7");
  // The clip is gone as soon as the post returns, before a frame has run.
  EXPECT_FALSE(InitGame::Instance->musicAS->clip);
  // Three outcomes: -1 if the level was never told, 1 if told behind the cover, 0 if told once the
  // cover was gone.
  int openedWhileCovered = -1;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    // Running() gives null until the level scene is in. The cast relies on the fixture's level
    // scenes holding a TestLevel and no other controller.
    auto* level = static_cast<TestLevel*>(game::LevelControllerBase::Running());
    if (level && level->opened > 0) {
      openedWhileCovered = screen().backgroundShown() ? 1 : 0;
      break;
    }
  }
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "2-7");
  EXPECT_EQ(openedWhileCovered, 0) << "the level is told after the screen has cleared";
}

TEST_F(Navigation, ThePassThroughSceneForwardsToTheLastStartedLevel) {
  game::SceneRelayController::sceneToLoadAfter = "1-1";
  engine().scenes().LoadScene("relay");
  Frames(3);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "1-1");
  // The relay's static instance must not outlive its scene.
  EXPECT_FALSE(game::SceneRelayController::Instance);
}

TEST_F(Navigation, TheBreakStepPutsStateTimeAndSoundBack) {
  auto& manager = game::GameManager::Instance();
  manager.gameState = GameState::LEVEL_SELECTOR;
  GameState seenInAction = GameState::MAIN_MENU;
  bool dontStartInAction = false;
  // The action runs inside this call, so what it saw can be checked right after it without a
  // frame.
  manager.RunBreakStep([&] {
    seenInAction = manager.gameState;
    dontStartInAction = InitGame::Instance->dontStartMusicWhenValidation;
    manager.gameState = GameState::LEVEL;  // overwritten by the saved state
  });
  EXPECT_EQ(seenInAction, GameState::AD_SHOWING);
  EXPECT_TRUE(dontStartInAction);
  EXPECT_EQ(manager.gameState, GameState::LEVEL_SELECTOR);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(InitGame::Instance->dontStartMusicWhenValidation);
  // The sound is still off when the step returns, while state and time scale are already back.
  EXPECT_EQ(eng::Mixer::Get().activeSnapshot(), "AllOff");
  Seconds(0.2);
  EXPECT_EQ(eng::Mixer::Get().activeSnapshot(), "allEnable") << "the settings come back 0.1 s later";
  // A second end of the same step does nothing.
  manager.gameState = GameState::ROOM_SELECTOR;
  // Without a guard this call would put the saved LEVEL_SELECTOR back over the newer state.
  manager._EndBreakStep();
  EXPECT_EQ(manager.gameState, GameState::ROOM_SELECTOR);
}

TEST_F(Navigation, BreakLevelsAreAllButTheFirstLevelsOfTheFirstRooms) {
  struct Case {
    int room, level;
    bool isBreak;
  };
  // The cases sit on both sides of each limit: in room 1 the first three levels are exempt, in
  // rooms 2 to 6 only the first, and from room 7 on even level 1 counts.
  for (Case c : {Case{1, 1, false}, Case{1, 2, false}, Case{1, 3, false}, Case{1, 4, true}, Case{2, 1, false},
                 Case{3, 1, false}, Case{4, 1, false}, Case{5, 1, false}, Case{6, 1, false}, Case{7, 1, true},
                 Case{2, 2, true}, Case{6, 20, true}}) {
    prefs().SetInt("currentRoom", c.room);
    prefs().SetInt("currentLevelKey", c.level);
    EXPECT_EQ(game::GameManager::Instance().IsBreakLevel(), c.isBreak) << c.room << "-" << c.level;
  }
}

// A container whose children each hold a sprite as their first child.
game::FadeContainerScript* MakeContainer(game::FadeType type, int children) {
  auto* container = eng::SceneObject::Create("Leaves");
  for (int i = 0; i < children; ++i) {
    auto* child = eng::SceneObject::Create("leaf" + std::to_string(i), container);
    // Children start inactive so that a test can see the fade switch them on.
    child->SetActive(false);
    auto* sprite = eng::SceneObject::Create("sprite", child)->AddComponent<eng::SpriteRenderer>();
    // Red differs per child (0.2, 0.3, 0.4) and alpha starts at 0.5, so a shared colour or a full
    // alpha later can only come from the fade script.
    sprite->color = eng::Color(0.2f + 0.1f * i, 0.5f, 0.5f, 0.5f);
  }
  auto* fade = container->AddComponent<game::FadeContainerScript>();
  // Set after AddComponent, so callers run a frame before they use the container.
  fade->fadeType = type;
  return fade;
}

TEST_F(Navigation, AFadeContainerFadesItsSpritesTogetherOnItsNotification) {
  auto* fade = MakeContainer(game::FadeType::FADE_IN, 3);
  Frames(1);
  ASSERT_EQ(fade->_childsSRArray.size(), 3u);
  // FADE_IN starts from full alpha and runs down towards 0, despite its name.
  for (auto& s : fade->_childsSRArray) EXPECT_EQ(s->color.a, 1.0f);
  game::NotificationCenter::getI().postNotification(Constants::FADE_MESSAGE_NOTIFY, nullptr);
  for (auto* child : fade->transform().children()) EXPECT_TRUE(child->gameObject().activeSelf());
  Frames(1);
  float a = fade->_childsSRArray[0]->color.a;
  // One frame at speed 1.8 takes off 1.8 / 60 = 0.03, which leaves 0.97.
  EXPECT_NEAR(a, 1.0f - 1.0f / 60 * 1.8f, 1e-4);
  for (auto& s : fade->_childsSRArray) EXPECT_EQ(s->color, fade->_childsSRArray[0]->color) << "one colour for all";
  Seconds(5);
  EXPECT_FALSE(fade->fading());
  EXPECT_LE(fade->_childsSRArray[0]->color.a, 0.01f);
}

TEST_F(Navigation, AFadeContainerAlreadyAtItsTargetStopsAfterOneFrame) {
  auto* fade = MakeContainer(game::FadeType::FADE_IN, 2);
  Frames(1);
  // Puts the sprites by hand below the 0.01 that the full fade in the test above ends at.
  for (auto& s : fade->_childsSRArray) s->color = s->color.WithAlpha(0.005f);
  game::NotificationCenter::getI().postNotification(Constants::FADE_MESSAGE_NOTIFY, nullptr);
  EXPECT_TRUE(fade->fading());
  Frames(1);
  EXPECT_FALSE(fade->fading());
  // The exact value shows that the fade stopped without writing the colour again.
  EXPECT_EQ(fade->_childsSRArray[1]->color.a, 0.005f);
}

TEST_F(Navigation, ADestroyedFadeContainerNoLongerListens) {
  auto* fade = MakeContainer(game::FadeType::FADE_OUT, 1);
  Frames(1);
  EXPECT_EQ(game::NotificationCenter::getI().handlerCount(Constants::FADE_MESSAGE_NOTIFY), 1u);
  eng::Destroy(&fade->gameObject());
  // Destruction takes effect during the frame, so the handler count is read only after it.
  Frames(1);
  EXPECT_EQ(game::NotificationCenter::getI().handlerCount(Constants::FADE_MESSAGE_NOTIFY), 0u);
}

TEST_F(Navigation, TheCutOffFaderSweepsAndTakesTouchesOnlyWhenOpen) {
  auto* obj = eng::SceneObject::Create("Fader");
  auto* mask = obj->AddComponent<eng::SoftMask>();
  // The fader is given no reference to the mask or the filter; sharing one object is what links
  // the three.
  auto* filter = obj->AddComponent<game::GraphicIgnoreRaycast>();
  auto* fader = obj->AddComponent<game::CutOffFader>();
  Frames(1);
  EXPECT_TRUE(fader->InTransistion);
  Frames(11);
  // A cut-off of 1 is the closed state, which refuses the mouse, and 0 is the open one.
  EXPECT_EQ(mask->cutOff, 1.0f);
  EXPECT_FALSE(fader->InTransistion);
  EXPECT_FALSE(filter->AcceptMouse);
  EXPECT_TRUE(mask->hardBlend);

  auto input = std::make_unique<eng::TestInputSource>();
  // Ownership moves to the engine below, so a plain pointer is kept for pushing keys.
  auto* keys = input.get();
  engine().AddInputSource(std::move(input));
  // F2 makes the closed fader open again. The key is down for one frame and the sweep runs on
  // after its release.
  keys->Push({eng::InputEvent::KeyDown, eng::Key::F2});
  Frames(1);
  keys->Push({eng::InputEvent::KeyUp, eng::Key::F2});
  Frames(13);
  EXPECT_EQ(mask->cutOff, 0.0f);
  EXPECT_TRUE(filter->AcceptMouse);
  EXPECT_TRUE(filter->IsRaycastLocationValid({10, 10}));
}

TEST_F(Navigation, TheCutOffSliderFollowsItsScrollBar) {
  auto* maskObj = eng::SceneObject::Create("Masked");
  auto* mask = maskObj->AddComponent<eng::SoftMask>();
  auto* barObj = eng::SceneObject::Create("Bar");
  auto* bar = barObj->AddComponent<eng::ScrollBar>();
  auto* slider = barObj->AddComponent<game::CutOffSlider>();
  slider->SoftMask = mask;
  // The slider needs this frame to start before the bar moves. After that SetValue reaches the
  // mask at once, with no further frame.
  Frames(1);
  bar->SetValue(0.4f);
  EXPECT_FLOAT_EQ(mask->cutOff, 0.4f);
}

}  // namespace
}  // namespace game_testing
