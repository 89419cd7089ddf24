// The eliminator levels' selector on its real scene: the page it opens on, the keys of a first
// visit, presses before it is ready and quick second presses, the way from the main menu into a
// level, and the glide to the coming-soon page after the last level.
#include "menus_fixture.h"

#include "engine/scene/engine.h"
#include "engine/ui/paged_snap_view.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/ui/eliminator_level_selector.h"

namespace menus_testing {
namespace {

using game::EliminatorLevelSelector;
using game::GameState;

TEST(EliminatorOpeningPage, IsThePageOfTheLastChosenLevelClampedToThePages) {
  struct Case {
    // The expected pages follow twenty levels to a page, (key - 1) / 20 held within 0 to 2: key 20
    // gives 0, key 21 gives 1, and 999 would give 49 but stops at 2.
    int key, page;
  } cases[] = {{0, 0}, {1, 0}, {20, 0}, {21, 1}, {40, 1}, {41, 2}, {60, 2}, {999, 2}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(EliminatorLevelSelector::OpeningPage(false, 0, c.key, 3), c.page) << c.key;
  // From the main menu: the page of the open level, whatever was chosen last.
  EXPECT_EQ(EliminatorLevelSelector::OpeningPage(true, 1, 60, 3), 1);
  // The second argument is already a page, not a level, and it is clamped in the same way: 7
  // becomes 2 and -1 becomes 0.
  EXPECT_EQ(EliminatorLevelSelector::OpeningPage(true, 7, 1, 3), 2);
  EXPECT_EQ(EliminatorLevelSelector::OpeningPage(true, -1, 1, 3), 0);
}

class EliminatorSelector : public MenusTest {
 protected:
  // Stored keys and the selector's static flags have to be set before this call, because the tests
  // read the opening page as soon as it returns.
  void Open() {
    engine().scenes().LoadScene("_levelsEliminatorSelector");
    ASSERT_TRUE(WaitForScene("_levelsEliminatorSelector"));
  }
  EliminatorLevelSelector* selector() { return FindComponent<EliminatorLevelSelector>("EliminatorSelector"); }
  eng::PagedSnapView* strip() { return FindComponent<eng::PagedSnapView>("Strip"); }
  // A button that is not found counts as not enabled.
  bool Enabled(const std::string& button) {
    auto* b = FindComponent<eng::Button>(button);
    return b && b->interactable;
  }
};

TEST_F(EliminatorSelector, AFirstVisitOpensLevelOneOnTheFirstPage) {
  ShipScene("E1");
  ShipScene("E2");
  StartGame();
  // With no e1 in the store after the start-up, the 1 read further down must have been written by
  // opening the selector.
  ASSERT_FALSE(prefs().HasKey("e1"));
  game::EliminatorSelectorStatics::openedFromMainMenu = true;
  Open();
  ASSERT_NE(selector(), nullptr);
  EXPECT_EQ(manager().gameState, GameState::LEVEL_SELECTOR);
  EXPECT_EQ(selector()->pages(), 3);
  EXPECT_EQ(selector()->firstOpened(), 0);
  EXPECT_EQ(strip()->pageCount(), 4) << "three pages of levels and the coming-soon page";
  EXPECT_EQ(strip()->currentPage(), 0);
  // Opening uses the flag up, so a later visit does not count as coming from the main menu unless
  // it is set again.
  EXPECT_FALSE(game::EliminatorSelectorStatics::openedFromMainMenu);
  // The default of -1 tells a key that was never written from one stored as 0, which matters for
  // the closed levels checked next.
  EXPECT_EQ(prefs().GetInt("e1", -1), 1);
  for (int e = 2; e <= 60; ++e) EXPECT_EQ(prefs().GetInt("e" + std::to_string(e), -1), 0) << e;
  EXPECT_TRUE(Enabled("1"));
  EXPECT_FALSE(Enabled("2"));
  EXPECT_EQ(Find("1")->transform().Find("Label")->gameObject().GetComponent<eng::Text>()->text, "1");
}

TEST_F(EliminatorSelector, FromTheMenuItOpensOnThePageOfTheOpenLevelAndShippedLevelsOnly) {
  ShipScene("E27");
  UnshipScene("E28");
  StartGame();
  for (int e = 1; e <= 26; ++e) prefs().SetInt("e" + std::to_string(e), 3);
  prefs().SetInt("e27", 1);
  prefs().SetInt("e28", 1);
  // The last chosen level, 3, lies on page 0 and the open level, 27, on page 1, so the page shows
  // which of the two decided.
  prefs().SetInt("currentLevelEliminatorKey", 3);
  game::EliminatorSelectorStatics::openedFromMainMenu = true;
  Open();
  EXPECT_EQ(selector()->firstOpened(), 1);
  EXPECT_EQ(strip()->currentPage(), 1);
  EXPECT_TRUE(Enabled("27"));
  EXPECT_FALSE(Enabled("28")) << "open in the store, but not in this build";
}

TEST_F(EliminatorSelector, BackFromALevelOpensOnThePageOfThatLevel) {
  StartGame();
  // The main menu flag is left alone here, so the stored level decides: 41 is the first level of
  // the third page, index 2.
  prefs().SetInt("currentLevelEliminatorKey", 41);
  Open();
  EXPECT_EQ(strip()->currentPage(), 2);
}

TEST_F(EliminatorSelector, PressesBeforeItIsReadyAreIgnoredAndOnlyTheFirstOneCounts) {
  ShipScene("E21");
  ShipScene("E22");
  StartGame();
  prefs().SetInt("e21", 1);
  prefs().SetInt("e22", 1);
  prefs().SetInt("currentLevelEliminatorKey", 21);
  Open();
  EXPECT_EQ(strip()->currentPage(), 1);
  // The click finds its button, yet no time has passed since the scene opened, so it must neither
  // log an event nor start a level.
  ASSERT_TRUE(Click("21"));
  EXPECT_EQ(EventCount("Eliminator Level Button"), 0u);
  EXPECT_FALSE(selector()->levelStarted());
  // This wait carries the selector past the time in which it ignores presses.
  Seconds(0.4);
  ASSERT_TRUE(Click("22"));
  // The result is not checked because only the effect counts: the event count stays at one and the
  // stored level stays 22.
  Click("21");
  EXPECT_EQ(EventCount("Eliminator Level Button"), 1u);
  EXPECT_EQ(LastEvent("Eliminator Level Button")["level"], 22);
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 22);
  ASSERT_TRUE(WaitForScene("E22"));
  // Read again once the level has loaded, since the level's own start must not change the stored
  // number.
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 22);
}

TEST_F(EliminatorSelector, TheMainMenuButtonLeadsToTheSelectorAndOnIntoALevel) {
  ShipScene("E21");
  StartGame();
  prefs().SetInt("e21", 1);
  ASSERT_TRUE(Click("EliminatorButton"));
  ASSERT_TRUE(WaitForScene("_levelsEliminatorSelector"));
  // The test never sets the flag or a last level, so page 1 comes from the press in the main menu
  // and from e21 being open.
  EXPECT_EQ(strip()->currentPage(), 1);
  Seconds(0.5);
  ASSERT_TRUE(Click("21"));
  ASSERT_TRUE(WaitForScene("E21"));
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 21);
  EXPECT_EQ(LastEvent("Eliminator Level Button")["level"], 21);
}

TEST_F(EliminatorSelector, AfterTheLastLevelItGlidesToTheComingSoonPage) {
  StartGame();
  prefs().SetInt("currentLevelEliminatorKey", 60);
  game::EliminatorSelectorStatics::needToOpenNewLevelsComingSoon = true;
  Open();
  EXPECT_FALSE(game::EliminatorSelectorStatics::needToOpenNewLevelsComingSoon);
  // The glide starts from the page of level 60, index 2, and the strip reports that it is moving
  // by itself even before the page changes.
  EXPECT_EQ(strip()->currentPage(), 2);
  EXPECT_TRUE(strip()->selfMoving);
  Seconds(1.9);
  EXPECT_EQ(strip()->currentPage(), 2);
  // By now 3.4 seconds have passed in all, and the strip rests on index 3, the page after the
  // three pages of levels.
  Seconds(1.5);
  EXPECT_EQ(strip()->currentPage(), 3);
  EXPECT_FALSE(strip()->selfMoving);
}

TEST_F(EliminatorSelector, TheBackKeyReturnsToTheMainMenu) {
  StartGame();
  Open();
  PressKey(eng::Key::Escape);
  ASSERT_TRUE(WaitForScene(std::string(game::Constants::SCENE_MAIN_MENU)));
}

}  // namespace
}  // namespace menus_testing
