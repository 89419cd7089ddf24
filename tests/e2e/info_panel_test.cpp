// The credits over the options: every line of the credits text stacked without gaps, the roll
// that starts after four seconds, pauses and resumes on a click and starts again from below, and
// the back key that only counts from half a second on.
#include "menus_fixture.h"

#include "engine/input/keys.h"
#include "engine/scene/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/ui/info_panel_controller.h"

namespace menus_testing {
namespace {

using game::GameState;
using game::InfoPanelController;

// Reaches the credits by the same clicks a player makes, then compares the controller's own fields
// with positions read from the scene. Open() must come first in a test and its result be checked,
// because rollY() goes straight through panel(). The roll is measured as the vertical offset of
// the one parent that holds the lines, so a single number tells whether it waits, moves or has
// started over.
class InfoPanel : public MenusTest {
 protected:
  // Gives the panel up to 120 frames to appear and returns null if it does not, which the tests
  // turn into a failure with their first assertion.
  InfoPanelController* Open() {
    StartGame();
    Click("OptionsButton");
    Frames(2);
    Click("InfoButton");
    for (int i = 0; i < 120 && !panel(); ++i) Frames(1);
    Frames(1);  // its start
    return panel();
  }
  // Searched for anew on each call, so a null result also tells that the panel has closed.
  static InfoPanelController* panel() { return eng::Engine::Get().world().FindObjectOfType<InfoPanelController>(); }
  float rollY() { return panel()->parentForText->anchoredPosition().y; }
};

TEST_F(InfoPanel, TheCreditsStackWithoutGapsAndTheVersionLineNamesTheGame) {
  InfoPanelController* info = Open();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(manager().gameState, GameState::INFO_PANEL);
  const auto& lines = info->parentForText->transform().children();
  ASSERT_EQ(lines.size(), manager().infoPageData.size());
  // Keeps the loop below from passing on an almost empty list.
  ASSERT_GT(lines.size(), 5u);
  float top = 0;
  bool version = false;
  // Each line hangs at minus the heights above it: heights of 30 and 50 would give 0 and -30, and
  // leave top at -80.
  for (eng::Transform* line : lines) {
    auto* rect = line->gameObject().GetComponent<eng::RectTransform>();
    auto* text = line->gameObject().GetComponent<eng::Text>();
    ASSERT_TRUE(rect && text);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, top) << text->text;
    EXPECT_GT(rect->size().y, 0) << text->text;
    EXPECT_EQ(text->text.find("_loc_"), std::string::npos) << "translated: " << text->text;
    version |= text->text.rfind("v. ", 0) == 0;
    top -= rect->size().y;
  }
  EXPECT_FLOAT_EQ(info->_initPosition.y, top);
  EXPECT_TRUE(version);
}

TEST_F(InfoPanel, TheRollStartsAfterFourSecondsAndAClickPausesAndResumesIt) {
  ASSERT_NE(Open(), nullptr);
  ClickAt({200, 360});  // too early: nothing to pause
  Seconds(3.7);
  EXPECT_FLOAT_EQ(rollY(), 0) << "still before the roll";
  Seconds(1.3);
  float rolled = rollY();
  // 3.7 s and 1.3 s make 5 s, one of them rolling, hence 40 units; the margin of 3 allows about
  // 0.075 s for the frames spent on clicks.
  EXPECT_NEAR(rolled, 40 * 1.0, 3) << "40 units a second from 4 s on";
  ClickAt({200, 360});
  float paused = rollY();
  Seconds(1);
  EXPECT_FLOAT_EQ(rollY(), paused);
  ClickAt({200, 360});
  Seconds(1);
  EXPECT_NEAR(rollY() - paused, 40, 3);
}

TEST_F(InfoPanel, PastTheTopTheCreditsStartAgainFromBelow) {
  InfoPanelController* info = Open();
  ASSERT_NE(info, nullptr);
  Seconds(4.2);
  float frontier = info->_frontierForScroll;
  EXPECT_FLOAT_EQ(frontier, 50 + 720 / 2.0f);
  // _initPosition.y is minus the height of the text, so subtracting it adds that height to the
  // frontier. Placed 0.2 short of the turning point, the text crosses it in one frame, which at 60
  // frames a second moves about 0.67 units.
  info->parentForText->SetAnchoredPosition({0, frontier - info->_initPosition.y - 0.2f});
  Frames(1);
  EXPECT_NEAR(rollY(), -frontier, 1) << "the first line waits under the bottom edge";
  Seconds(1);
  EXPECT_NEAR(rollY(), -frontier + 40, 3);
}

TEST_F(InfoPanel, EscapeClosesFromHalfASecondOnAndTheOptionsComeBack) {
  ASSERT_NE(Open(), nullptr);
  PressKey(eng::Key::Escape);
  EXPECT_NE(panel(), nullptr) << "too early for the back key";
  Seconds(0.5);
  PressKey(eng::Key::Escape);
  // Closing may take several frames, so the wait is bounded instead of fixed.
  for (int i = 0; i < 120 && panel(); ++i) Frames(1);
  EXPECT_EQ(panel(), nullptr);
  Seconds(1);
  EXPECT_EQ(manager().gameState, GameState::OPTIONS);
}

}  // namespace
}  // namespace menus_testing
