// The panel base: the slide in and out on real time, the collected buttons, the back key; the
// message box and the quit question built on it.
#include "engine/input/input_event.h"
#include "engine/scene/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/core_fixture.h"
#include "game/ui/message_box_controller.h"
#include "game/ui/panel_base.h"
#include "game/ui/quit_game_message.h"

namespace game_testing {

// A panel that counts its back presses.
class CountingPanel : public game::PanelBase {
 public:
  // Replaces the base's answer to the back key, so the count shows whether the key was passed on
  // and nothing closes the panel meanwhile.
  void BackPuttonPressed() override { ++backs; }
  int backs = 0;
};
TC_REGISTER_COMPONENT_BASE(CountingPanel, game::PanelBase) {}

// The main menu as the quit question sees it.
class StandInMainMenu : public eng::Component {
 public:
  void CloseQuitGameMessage() { ++closes; }
  int closes = 0;
};
// QuitGameMessage knows nothing of this class, so the registered method name is what lets its call
// arrive here. The string must stay equal to the name the question asks for.
TC_REGISTER_COMPONENT(StandInMainMenu) { t.Method("CloseQuitGameMessage", &StandInMainMenu::CloseQuitGameMessage); }

namespace {

class PanelBaseTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Set before the first scene starts, so that start-up already meets the failed sign-in.
    gameService->signInResult = platform::SignInResult::Failure;
    StartFromFirstScene();
    Frames(2);
  }
  // A canvas with a 300-high body and a row of two buttons, and the panel component T on it.
  template <class T> T* MakePanel(bool dropDown, float backScale = 1) {
    eng::SceneObject* root = eng::SceneObject::Create("Panel");
    root->AddComponent<eng::Canvas>();
    eng::SceneObject* body = eng::SceneObject::Create("Body", root);
    auto* rt = body->AddComponent<eng::RectTransform>();
    rt->sizeDelta = {400, 300};
    eng::SceneObject* back = eng::SceneObject::Create("Back", root);
    back->AddComponent<eng::RectTransform>();
    // Scales the back panel vertically alone. With 1.5 the slide height becomes 300 × 1.5 = 450.
    back->transform().SetLocalScale({1, backScale, 1});
    eng::SceneObject* row = eng::SceneObject::Create("Row", body);
    row->AddComponent<eng::RectTransform>();
    for (const char* name : {"A", "B"}) eng::SceneObject::Create(name, row)->AddComponent<eng::Button>();
    // A child without a Button component, there to show that collecting buttons passes over it.
    eng::SceneObject::Create("NotAButton", row);
    // The fields are filled after the component is added, so tests call InitPanel or run a frame
    // only once this function has returned.
    T* panel = root->AddComponent<T>();
    panel->parentForMove = rt;
    panel->backPanel = back->GetComponent<eng::RectTransform>();
    panel->parentsWithButtns = {row};
    panel->shouldDropDown = dropDown;
    return panel;
  }
  float BodyY(game::PanelBase* p) { return p->parentForMove->anchoredPosition().y; }
  void PressEscape() {
    // Press and release get a frame each. Without the release the key would still be down at the
    // next call, which might then not count as a new press.
    engine().InjectInput({.type = eng::InputEvent::KeyDown, .key = eng::Key::Escape});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::KeyUp, .key = eng::Key::Escape});
    Frames(1);
  }
};

TEST_F(PanelBaseTest, ADroppingPanelStartsItsHeightAboveAndDeceleratesIntoPlaceEvenWhilePaused) {
  // Game time stands still here, so any movement seen below must come from real time.
  eng::Time::SetTimeScale(0);
  auto* panel = MakePanel<CountingPanel>(true, 1.5f);
  panel->InitPanel(nullptr);
  EXPECT_FLOAT_EQ(panel->slideHeight(), 450) << "the body's height times the back panel's vertical scale";
  EXPECT_FLOAT_EQ(BodyY(panel), 450);
  EXPECT_EQ(panel->buttons().size(), 2u) << "the direct children that are buttons";
  Frames(1);
  // Each frame leaves 70% of the remaining distance: 450, then 315, then 220.5.
  EXPECT_NEAR(BodyY(panel), 450 * 0.7f, 1e-3);
  Frames(1);
  EXPECT_NEAR(BodyY(panel), 450 * 0.49f, 1e-3);
  // Two frames have already run. The limit of 200 ends the loop if the slide never stops.
  int frames = 2;
  while (panel->isSliding() && frames < 200) Frames(1), ++frames;
  EXPECT_EQ(BodyY(panel), 0.0f);
  // 450 × 0.7^30 is still about 0.0101, and one more frame brings it to about 0.0071, hence 31.
  // The body then sits at exactly 0, so the small remainder is dropped.
  EXPECT_NEAR(frames, 31, 2) << "until less than 0.01 is left";
}

TEST_F(PanelBaseTest, SlidingUpWithDestructionEndsThePanelAndRunsItsActionOnce) {
  auto* panel = MakePanel<CountingPanel>(false);
  int ran = 0;
  panel->InitPanel([&] { ++ran; });
  panel->shouldBeDestroyedWhenDropUp = true;
  // The handle turns false when the object is destroyed. The raw panel pointer must not be used
  // after the slide.
  eng::Handle<eng::SceneObject> object(&panel->gameObject());
  panel->MovePanel(false);
  Seconds(2);
  EXPECT_FALSE(object);
  EXPECT_EQ(ran, 1);
}

TEST_F(PanelBaseTest, TheBackKeyReachesThePanelOnlyWhileItsButtonsAreOn) {
  auto* panel = MakePanel<CountingPanel>(false);
  panel->InitPanel(nullptr);
  PressEscape();
  EXPECT_EQ(panel->backs, 1);
  panel->SetActiveButtons(false);
  EXPECT_FALSE(panel->buttons()[0]->interactable);
  PressEscape();
  EXPECT_EQ(panel->backs, 1);
  // With the buttons on again, the game state is the one thing left that can hold the key back.
  panel->SetActiveButtons(true);
  manager().gameState = game::GameState::AD_SHOWING;
  PressEscape();
  EXPECT_EQ(panel->backs, 1) << "not during the break step";
}

TEST_F(PanelBaseTest, AMessageBoxRunsItsCloseActionAndGoesUnlessToldToStay) {
  for (bool stays : {false, true}) {
    auto* box = MakePanel<game::MessageBoxController>(false);
    auto* text = eng::SceneObject::Create("Message", &box->gameObject())->AddComponent<eng::Text>();
    box->messageText = text;
    box->destroyBoxWhenClose = !stays;
    int closed = 0;
    box->actionByClose = [&] { ++closed; };
    // InitPanel is not called for the box. It gets a frame to set itself up before the key is
    // pressed.
    Frames(1);
    box->SetText("Hello");
    EXPECT_EQ(text->text, "Hello");
    eng::Handle<eng::SceneObject> object(&box->gameObject());
    PressEscape();  // the back key closes it too
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(static_cast<bool>(object), stays);
    // The box that stays holds a reference to this round's closed counter, so it has to go before
    // the round ends.
    if (object) eng::Destroy(object.Get());
    Frames(1);
  }
}

TEST_F(PanelBaseTest, TheQuitQuestionAsksTheMenuToCloseItOrQuitsTheGame) {
  auto* question = MakePanel<game::QuitGameMessage>(false);
  auto* menu = eng::SceneObject::Create("MainMenu")->AddComponent<StandInMainMenu>();
  question->_mainMenuController = menu;
  Frames(1);
  question->CloseMessageBox();
  PressEscape();
  EXPECT_EQ(menu->closes, 2);
  EXPECT_FALSE(engine().quitRequested());
  question->QuitGame();
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_FALSE(prefs().dirty()) << "the store is saved first";
}

}  // namespace
}  // namespace game_testing
