// The level selector on its real scene: the keys of a room's first visit, the buttons drawn from
// the store (levels not in the build stay locked), one level started from quick presses, the
// break step after a finished room, a cloud change, the room's backdrop and name, and back.
#include "menus_fixture.h"

#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/ui/level_selector_controller.h"

namespace menus_testing {
namespace {

using game::GameState;
using game::LevelSelectorController;

// Sets up the store and the set of shipped scenes, opens the selector and checks its buttons
// against both. Stored values are written after StartGame() and before the scene loads, because
// the buttons are drawn from them on opening; a later change shows only after a notification.
// Starts are counted through the analytics event that an accepted press logs, so a press that
// reached a button but was refused can be told from one that started a level.
class LevelSelector : public MenusTest {
 protected:
  // For tests that need only the room. Those that also store level results repeat these steps
  // themselves, to get their values in before the load.
  void OpenRoom(int room) {
    StartGame();
    prefs().SetInt("currentRoom", room);
    engine().scenes().LoadScene("_levelSelector");
    ASSERT_TRUE(WaitForScene("_levelSelector"));
  }
  LevelSelectorController* selector() { return FindComponent<LevelSelectorController>("LevelSelector"); }
  // Looks at the child's own active flag. A missing button or child gives false too, so a check
  // for false does not prove that the child exists.
  bool Shown(const std::string& button, const std::string& child) {
    eng::SceneObject* b = Find(button);
    eng::Transform* c = b ? b->transform().Find(child) : nullptr;
    return c && c->gameObject().activeSelf();
  }
  bool Enabled(const std::string& button) {
    auto* b = FindComponent<eng::Button>(button);
    return b && b->interactable;
  }
};

TEST_F(LevelSelector, AFirstVisitMakesTheRoomsKeysWithItsFirstLevelOpen) {
  // Without a shipped scene the button would stay locked even though its key says open.
  ShipScene("2-1");
  OpenRoom(2);
  EXPECT_EQ(manager().gameState, GameState::LEVEL_SELECTOR);
  // The default of -1 tells a key that was never written from a stored 0, which is what the locked
  // levels must hold.
  EXPECT_EQ(prefs().GetInt("c2-1", -1), 1);
  for (int level = 2; level <= 20; ++level) EXPECT_EQ(prefs().GetInt("c2-" + std::to_string(level), -1), 0) << level;
  EXPECT_TRUE(Enabled("1"));
  EXPECT_FALSE(Shown("1", "Locked"));
  EXPECT_EQ(Find("1")->transform().Find("Label")->gameObject().GetComponent<eng::Text>()->text, "2-1");
  for (int level = 2; level <= 20; ++level) {
    EXPECT_FALSE(Enabled(std::to_string(level))) << level;
    EXPECT_TRUE(Shown(std::to_string(level), "Locked")) << level;
  }
  // Room 2's backdrop, name and boss poster.
  auto* back = FindComponent<eng::SpriteRenderer>("LevelsBackdrop");
  ASSERT_TRUE(back && back->sprite);
  EXPECT_EQ(back->sprite->name, "selectorBack2");
  EXPECT_EQ(FindComponent<eng::Text>("RoomName")->text, "Spooky Forest");
  eng::Transform* posters = Find("20")->transform().Find("Poster");
  ASSERT_NE(posters, nullptr);
  // Every room's poster hangs under the same button, and the image's enabled flag picks the one
  // shown.
  EXPECT_TRUE(posters->Find("2")->gameObject().GetComponent<eng::Image>()->enabled());
  EXPECT_FALSE(posters->Find("1")->gameObject().GetComponent<eng::Image>()->enabled());
}

TEST_F(LevelSelector, ButtonsShowTheStoredResultsAndLevelsNotInTheBuildStayLocked) {
  ShipScene("1-2");
  ShipScene("1-3");
  UnshipScene("1-4");
  StartGame();
  // 5 draws three skulls and the medal, 2 a single skull, and 1 an open level with no result yet.
  prefs().SetInt("c1-1", 5);
  prefs().SetInt("c1-2", 2);
  prefs().SetInt("c1-3", 1);
  prefs().SetInt("c1-4", 1);
  prefs().SetInt("currentRoom", 1);
  engine().scenes().LoadScene("_levelSelector");
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  EXPECT_TRUE(Shown("1", "Medal"));
  EXPECT_TRUE(Shown("1", "Skull3"));
  EXPECT_TRUE(Shown("2", "Skull1"));
  EXPECT_FALSE(Shown("2", "Skull2"));
  EXPECT_TRUE(Shown("2", "EmptySkull3"));
  EXPECT_TRUE(Enabled("3"));
  EXPECT_FALSE(Shown("3", "Passed"));
  EXPECT_FALSE(Enabled("4")) << "open in the store, but its scene is not in this build";
  EXPECT_TRUE(Shown("4", "Locked"));
  EXPECT_EQ(prefs().GetInt("c1-4"), 1) << "the store keeps what it holds";

  // The cloud brings more: every button is drawn again.
  prefs().SetInt("c1-3", 4);
  // The buttons are checked with no frame in between, so the redraw has to happen inside this
  // call.
  game::NotificationCenter::getI().postNotification(game::Constants::ICLOUD_CHANGED_NOTIFY, nullptr);
  EXPECT_TRUE(Shown("3", "Skull3"));
  EXPECT_TRUE(Shown("3", "Passed"));
}

TEST_F(LevelSelector, QuickPressesStartOnlyTheFirstLevel) {
  ShipScene("1-2");
  StartGame();
  prefs().SetInt("c1-2", 1);
  prefs().SetInt("currentRoom", 1);
  engine().scenes().LoadScene("_levelSelector");
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  // The first 0.37 s take no presses.
  ASSERT_TRUE(Click("2"));
  // The click did land on the button, as the assertion before it shows, but it was refused.
  EXPECT_EQ(EventCount("Cannon Level Button"), 0u);
  Seconds(0.4);
  // Outside its own state the selector takes none either.
  manager().gameState = GameState::OPTIONS;
  ASSERT_TRUE(Click("2"));
  EXPECT_EQ(EventCount("Cannon Level Button"), 0u);
  manager().gameState = GameState::LEVEL_SELECTOR;

  ASSERT_TRUE(Click("2"));
  // Its result is not asserted, since the first press may already have taken the selector away.
  Click("1");
  EXPECT_EQ(EventCount("Cannon Level Button"), 1u);
  EXPECT_EQ(LastEvent("Cannon Level Button")["level"], "1-2");
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  EXPECT_EQ(selector(), nullptr);
  // A late back key must not divert the start: level 1-2 still has to load.
  PressKey(eng::Key::Escape);
  ASSERT_TRUE(WaitForScene("1-2"));
}

TEST_F(LevelSelector, AfterAFinishedRoomTheBreakStepLeavesTheSelectorAsItWas) {
  StartGame();
  // The flag asks for the break step. It must be back at 0 afterwards, with the game's time
  // running at normal speed.
  prefs().SetInt("ADS_FLAG_1_KEY", 1);
  engine().scenes().LoadScene("_levelSelector");
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  EXPECT_EQ(manager().gameState, GameState::LEVEL_SELECTOR);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(prefs().GetInt("ADS_FLAG_1_KEY"), 0);
}

TEST_F(LevelSelector, BackReturnsToTheRoomsOnce) {
  OpenRoom(1);
  PressKey(eng::Key::Escape);
  // The selector goes at once, before the rooms have loaded, which leaves nothing to take a second
  // back key.
  EXPECT_EQ(selector(), nullptr);
  ASSERT_TRUE(WaitForScene("_roomSelector"));
  EXPECT_EQ(manager().gameState, GameState::ROOM_SELECTOR);
}

}  // namespace
}  // namespace menus_testing
