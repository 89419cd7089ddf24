// The whole road of a level, as a player takes it on the shipped game: the main menu, room 1, the
// level selector, level 1-1 played with the tap its hand asks for, the win and its stored result,
// the win panel, and on to level 1-2.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_controller.h"
#include "menus_fixture.h"

namespace menus_testing {
namespace {

class LevelRoad : public MenusTest {
 protected:
  template <class F> bool RunUntil(F done, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  static eng::Vec2 HandSpot() {
    std::ifstream in(std::string(TC_SOURCE_DIR) + "/content/solutions/1-1.json");
    auto target = nlohmann::json::parse(in)["shots"].at(0)["target"];
    return {target[0].get<float>(), target[1].get<float>()};
  }
  static game::LevelController* level() { return game::LevelController::levelController.Get(); }
};

TEST_F(LevelRoad, SelectPlayWinStoreAndGoOnToTheNextLevel) {
  StartGame();
  ASSERT_TRUE(Click("PlayButton"));
  ASSERT_TRUE(WaitForScene("_roomSelector"));
  Seconds(0.5);
  ClickAt(eng::Camera::main()->WorldToScreen({0, 1}));
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  EXPECT_EQ(prefs().GetInt("c1-1"), 1) << "the first level is open";
  EXPECT_EQ(prefs().GetInt("c1-2"), 0);
  Seconds(0.5);

  // Select: level 1.
  ASSERT_TRUE(Click("1"));
  ASSERT_TRUE(WaitForScene("1-1", 8));
  ASSERT_NE(level(), nullptr);
  EXPECT_TRUE(level()->tutorialLevel);

  // Play: the hand's spot, once the hand shows and the cannon is ready.
  ASSERT_TRUE(RunUntil([] { return level() && level()->_cannonScript && level()->_cannonScript->canControl; }, 5));
  Seconds(1);
  ClickAt(eng::Camera::main()->WorldToScreen(HandSpot()));
  ASSERT_TRUE(RunUntil([] { return level() && level()->IsLevelPassed(); }, 10)) << "the bomb the hand fired wins";

  // The stored result: one bomb is three skulls and the medal; the next level opens.
  EXPECT_EQ(manager().gameState, game::GameState::WINNING);
  EXPECT_EQ(level()->GetShotedBombs(), 1);
  EXPECT_EQ(prefs().GetInt("c1-1"), static_cast<int>(game::LevelState::PASSED_4));
  EXPECT_EQ(prefs().GetInt("c1-2"), static_cast<int>(game::LevelState::OPENED));
  EXPECT_GT(prefs().GetInt("levelTime_1-1"), 0);
  EXPECT_GE(prefs().GetInt("TOTAL_MONSTERS_KILLED_KEY"), 1);

  // Next: from the win panel to level 1-2.
  ASSERT_TRUE(RunUntil([] {
    auto* next = FindComponent<eng::Button>("NextLevelButton");
    return next && next->IsInteractable();
  }, 20)) << "the sunrise leads to the win panel";
  Seconds(1.5);
  ASSERT_TRUE(Click("NextLevelButton"));
  ASSERT_TRUE(WaitForScene("1-2", 8));
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  ASSERT_NE(level(), nullptr);
  EXPECT_EQ(level()->GetShotedBombs(), 0) << "a fresh level";
}

}  // namespace
}  // namespace menus_testing
