// Keys on the interface: Return or Space presses the open panel's default button or the one the
// keys picked; Tab and the up and down arrows pick among the frontmost canvas's buttons; and a
// press that lands on the interface is marked as taken, so the world under it leaves it alone.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Key;
using eng::Vec2;

class KeysAndFocus : public testing_support::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A menu with two buttons, and a question over it with "no" and the default "yes".
    eng::SceneObject* menu = MakeCanvas("Menu", 0);
    MakeButton("play", menu, {0, 200}, {200, 80});
    MakeButton("options", menu, {0, 0}, {200, 80});
    question_ = MakeCanvas("Question", 10);
    MakeButton("no", question_, {-150, -200}, {120, 80});
    yes_ = MakeButton("yes", question_, {150, -200}, {120, 80});
    yes_->isDefault = true;
  }
  void Tap(Key k, bool shift = false) {
    if (shift) engine().InjectInput({eng::InputEvent::KeyDown, Key::LeftShift});
    engine().InjectInput({eng::InputEvent::KeyDown, k});
    Frames(1);
    engine().InjectInput({eng::InputEvent::KeyUp, k});
    if (shift) engine().InjectInput({eng::InputEvent::KeyUp, Key::LeftShift});
    Frames(1);
  }
  std::string Focused() const { return events_->focused() ? events_->focused()->name() : ""; }
  eng::SceneObject* question_ = nullptr;
  eng::Button* yes_ = nullptr;
};

TEST_F(KeysAndFocus, ReturnAndSpacePressTheFrontPanelsDefaultButton) {
  Tap(Key::Return);
  Tap(Key::Space);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"yes", "yes"})) << "never the menu's buttons under the question";
  yes_->interactable = false;
  Tap(Key::Return);
  EXPECT_EQ(clicks_.size(), 2u) << "a default that cannot act is not pressed, nor any other";
  question_->SetActive(false);
  Tap(Key::Return);
  EXPECT_EQ(clicks_.size(), 2u) << "the menu has no default button";
}

TEST_F(KeysAndFocus, TabAndTheArrowsPickAButtonThatReturnThenPresses) {
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "yes") << "the first pick is the default button";
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "no") << "round the panel's buttons";
  EXPECT_TRUE(events_->focused()->isFocused());
  Tap(Key::Down);
  EXPECT_EQ(Focused(), "yes");
  Tap(Key::Tab, true);
  EXPECT_EQ(Focused(), "no") << "Shift-Tab goes back";
  Tap(Key::Return);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"no"})) << "the picked button, not the default";

  // The panel closes: its pick goes with it, and the menu's buttons are picked from the top.
  question_->SetActive(false);
  Tap(Key::Up);
  EXPECT_EQ(Focused(), "options");
  Tap(Key::Space);
  EXPECT_EQ(clicks_.back(), "options");
}

TEST_F(KeysAndFocus, APressOnTheInterfaceIsTakenUntilItsReleaseFrameHasPassed) {
  Press({1280 / 2.0f - 150, 360 + 200});  // on "no"
  EXPECT_TRUE(eng::UiEventSystem::PressTakenByInterfaceNow());
  Frames(5);
  EXPECT_TRUE(eng::UiEventSystem::PressTakenByInterfaceNow()) << "while it is held";
  Release({1280 / 2.0f - 150, 360 + 200});
  EXPECT_TRUE(eng::UiEventSystem::PressTakenByInterfaceNow()) << "the release frame is the interface's too";
  Frames(1);
  EXPECT_FALSE(eng::UiEventSystem::PressTakenByInterfaceNow());

  Press({40, 40});  // empty window: the world's
  EXPECT_FALSE(eng::UiEventSystem::PressTakenByInterfaceNow());
  Release({40, 40});
  EXPECT_FALSE(eng::UiEventSystem::PressTakenByInterfaceNow());
}

}  // namespace
