// The level controller's set-up and counters: what it finds and prepares when the scene opens,
// the monsters and shots it counts, the pause menu and the back key, and leaving the level.
#include "engine/scene/engine.h"
#include "game/level/level_fixture.h"
#include "platform/analytics.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameState;

TEST_F(LevelTest, OpeningALevelPreparesTheNightAndGivesTheCannonControlAfterAMoment) {
  prefs().SetInt(Constants::ADS_FLAG_1, 1);
  LoadLevel({.monsters = 2, .boxes = 1});
  EXPECT_EQ(level()->totalMonstersOnTheLevel, 6) << "a monster box counts as four";
  EXPECT_EQ(level()->_totalMonsters, 6);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_NEAR(eng::Camera::main()->orthographicSize, 4.61f, 1e-4) << "the standard size for 16:9";

  EXPECT_TRUE(level()->_backNightRenderer->enabled());
  EXPECT_TRUE(level()->_skyNightRenderer->enabled());
  EXPECT_FALSE(level()->_backDayRenderer->enabled());
  EXPECT_FALSE(level()->_skyDayRenderer->enabled());
  EXPECT_NEAR(level()->_skyNightRenderer->transform().localScale().x, 1.05f, 1e-6);
  EXPECT_EQ(level()->_theMoon->GetComponent<eng::SpriteRenderer>()->sortingLayer, "Moon");
  EXPECT_FALSE(level()->_theSun->GetComponent<eng::SpriteRenderer>()->enabled()) << "the sun waits below";
  EXPECT_EQ(level()->_endPointOfSun, (eng::Vec3{4, 3, 0}));
  EXPECT_EQ(level()->_endPointOfMoon, (eng::Vec3{-6, -4, 0}));
  Frames(1);
  EXPECT_EQ(eng::FindObject("EndPointForTheSun"), nullptr) << "the markers go";
  ASSERT_NE(hud(), nullptr);

  EXPECT_EQ(prefs().GetInt(Constants::ADS_FLAG_1), 0) << "the room-completed markers are cleared";
  EXPECT_FALSE(prefs().dirty()) << "and saved";

  // Control comes 0.3 s after the start; the game state changes when the ambience starts.
  EXPECT_FALSE(cannon()->canControl);
  Seconds(0.25);
  EXPECT_FALSE(cannon()->canControl);
  Seconds(0.1);
  EXPECT_TRUE(cannon()->canControl);
  EXPECT_NE(manager().gameState, GameState::LEVEL);
  Seconds(0.7);
  EXPECT_EQ(manager().gameState, GameState::LEVEL);
}

int Posted(std::string_view name) {
  const auto& counts = game::NotificationCenter::getI().postCounts();
  auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

TEST_F(LevelTest, MonsterDeathsCountDownToOneWin) {
  struct Case {
    int monsters, boxes, deaths;
    bool won;
  };
  for (Case c : {Case{1, 0, 1, true}, Case{3, 0, 2, false}, Case{0, 1, 3, false}, Case{0, 1, 4, true},
                 Case{2, 0, 5, true}}) {
    SCOPED_TRACE(testing::Message() << c.monsters << " monsters, " << c.boxes << " boxes, " << c.deaths << " deaths");
    LoadLevel({.monsters = c.monsters, .boxes = c.boxes});
    manager().totalMonstersKilled = 0;
    int completedBefore = Posted(Constants::LEVEL_COMPLETED_NOTIFY);
    auto& bus = game::NotificationCenter::getI();
    for (int i = 0; i < c.deaths; ++i) bus.postNotification(Constants::MONSTER_DEAD_NOTIFY, nullptr);
    EXPECT_EQ(level()->IsLevelPassed(), c.won);
    EXPECT_EQ(level()->_totalMonsters, c.monsters + 4 * c.boxes - c.deaths);
    EXPECT_EQ(Posted(Constants::LEVEL_COMPLETED_NOTIFY) - completedBefore, c.won ? 1 : 0) << "the win runs once";
    if (c.won) {
      EXPECT_EQ(manager().gameState, GameState::WINNING);
      EXPECT_EQ(manager().totalMonstersKilled, c.deaths - (c.monsters + 4 * c.boxes))
          << "the deaths up to the win went to the store; later ones wait for the next win";
      EXPECT_FALSE(cannon()->canControl);
      EXPECT_TRUE(cannon()->IsLevelPassed());
    } else {
      EXPECT_EQ(manager().totalMonstersKilled, c.deaths);
    }
  }
}

}  // namespace
}  // namespace game_testing
