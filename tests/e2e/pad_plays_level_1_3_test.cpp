// A player with a game controller only (SDL's virtual pad, through SDL's game controller layer):
// A presses Play and enters the room shown, the level list is clicked, and on level 1-3 the left
// stick moves the aim point to where the level's stored solution aims, A held aims and its
// release fires; the level is won with the solution's bombs, and A on the win panel goes on to
// the next level. The shots come from content/solutions/1-3.json, so the test follows the level
// when it is reworked.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/input/sdl_input_source.h"
#include "engine/scene/engine.h"
#include "engine/time/time.h"
#include "game/core/constants.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_controller.h"
#include "menus_fixture.h"
#include "support/virtual_pad.h"

namespace menus_testing {
namespace {

struct Shot {
  double t;  // game time of the release, from the level's first frame
  eng::Vec2 target;
};

std::vector<Shot> Solution(const std::string& scene, int* bombs) {
  std::ifstream in(std::string(TC_SOURCE_DIR) + "/content/solutions/" + scene + ".json");
  auto doc = nlohmann::json::parse(in);
  std::vector<Shot> out;
  for (const auto& s : doc.at("shots"))
    out.push_back({s.at("t").get<double>(), {s.at("target")[0].get<float>(), s.at("target")[1].get<float>()}});
  *bombs = doc.at("bombs").get<int>();
  return out;
}

class PadPlay : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    auto source = std::make_unique<eng::SdlInputSource>();
    padsReady_ = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    engine().AddInputSource(std::move(source));
  }
  template <class F> bool RunUntil(F done, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // A pressed and let go, a few frames apart, as a thumb does.
  void PressA(testing_support::VirtualPad& pad) {
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frames(3);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    Frames(3);
  }
  static game::LevelController* level() { return game::LevelController::levelController.Get(); }
  static game::CannonController* cannon() { return level() ? level()->_cannonScript.Get() : nullptr; }

  // Steers the pad's aim point onto `target` with the stick, as a player watching the cross
  // hairs does: full push while far, finer pushes when close, let go once there.
  bool SteerTo(testing_support::VirtualPad& pad, eng::Vec2 target) {
    for (int i = 0; i < 20 * 60; ++i) {
      eng::Vec2 d = target - cannon()->padAimPoint().xy();
      if (std::abs(d.x) < 2e-3f && std::abs(d.y) < 2e-3f) {
        pad.SetStick({});
        Frames(1);
        return true;
      }
      float perFrame = game::CannonController::kPadAimSpeed / 60;
      pad.SetStick({std::clamp(d.x / perFrame, -1.0f, 1.0f), std::clamp(d.y / perFrame, -1.0f, 1.0f)});
      Frames(1);
    }
    return false;
  }
  bool padsReady_ = false;
};

TEST_F(PadPlay, APadAimsAndFiresTheStoredWinningShotOfLevel1_3AndGoesOn) {
  if (!padsReady_) GTEST_SKIP() << "SDL has no game controller layer here";
  testing_support::VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  int bombs = 0;
  std::vector<Shot> shots = Solution("1-3", &bombs);
  ASSERT_FALSE(shots.empty());

  StartGame();
  // The first two levels are behind the player.
  prefs().SetInt("c1-1", static_cast<int>(game::LevelState::PASSED_4));
  prefs().SetInt("c1-2", static_cast<int>(game::LevelState::PASSED_4));
  prefs().SetInt("c1-3", static_cast<int>(game::LevelState::OPENED));
  ASSERT_NE(pad.joystick(), nullptr) << "the game opened the pad";
  Seconds(1);
  PressA(pad);  // Play, the main menu's default
  ASSERT_TRUE(WaitForScene("_roomSelector"));
  Seconds(0.6);
  PressA(pad);  // the room shown
  ASSERT_TRUE(WaitForScene("_levelSelector"));
  Seconds(0.6);
  ASSERT_TRUE(Click("3"));
  ASSERT_TRUE(WaitForScene("1-3", 8));
  double levelStart = GameTime();
  ASSERT_TRUE(RunUntil([&] { return cannon() && cannon()->canControl; }, 5));

  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("shot " + std::to_string(i + 1));
    ASSERT_TRUE(SteerTo(pad, shots[i].target)) << "the cross hairs reach the solution's target";
    // Not before the solution's moment, and only once the cannon is ready again.
    ASSERT_TRUE(RunUntil([&] { return GameTime() - levelStart >= shots[i].t && cannon()->canControl; }, 10));
    int before = level()->GetShotedBombs();
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frames(30);  // the barrel turns to the aim point while A is held
    EXPECT_EQ(level()->GetShotedBombs(), before) << "holding A fires nothing";
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(RunUntil([&] { return level()->GetShotedBombs() == before + 1; }, 2)) << "letting go of A fires";
    EXPECT_NEAR(cannon()->_fingerPosition.x, shots[i].target.x, 5e-3);
    EXPECT_NEAR(cannon()->_fingerPosition.y, shots[i].target.y, 5e-3);
    if (i + 1 < shots.size()) Seconds(1);
  }
  ASSERT_TRUE(RunUntil([] { return level() && level()->IsLevelPassed(); }, 15)) << "the solution wins";
  EXPECT_EQ(level()->GetShotedBombs(), bombs);
  EXPECT_GE(prefs().GetInt("c1-3"), static_cast<int>(game::LevelState::PASSED_1));
  EXPECT_EQ(prefs().GetInt("c1-4"), static_cast<int>(game::LevelState::OPENED));

  // A on the win panel is its default button: the next level.
  ASSERT_TRUE(RunUntil([] {
    auto* next = FindComponent<eng::Button>("NextLevelButton");
    return next && next->IsInteractable();
  }, 20));
  Seconds(1.5);
  PressA(pad);
  EXPECT_TRUE(WaitForScene("1-4", 8));
}

}  // namespace
}  // namespace menus_testing
