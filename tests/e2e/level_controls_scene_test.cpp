// A level's controls on the shipped HUD: a press on the pause button never reaches the cannon;
// the aim guide while a shot is held and the last shot's path after it; the bomb count; the R
// key's replay; and a pad's stick, A and Start.
#include "e2e/level_scene_fixture.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/core/loading_screen_controller.h"
#include "game/level/aim_guide_controller.h"
#include "game/level/cannon_controller.h"
#include "game/level/shot_counter_controller.h"

namespace e2e {
namespace {

using eng::Vec2;
using eng::Vec3;
using game::AimGuideController;
using game::CannonController;

// Plays a loaded level through injected mouse, key and pad events and compares what the cannon,
// the aim guide and the HUD report afterwards. Events take effect in the frames run after them, so
// the helpers differ in whether they run a frame themselves and whether they leave a button held.
// Tests on this fixture load a level and wait for the cannon before they use Barrel() or Screen(),
// which need a cannon and a camera. The counting rules are also checked alone, by plain tests that
// call the counter's static functions without a scene.
class LevelControls : public LevelScene {
 protected:
  // Input sent before canControl is set would test the wait and not the control, so up to two
  // seconds, 120 frames, are allowed for it.
  void LoadAndWaitForControl(const SceneOptions& o = {}) {
    Load(o);
    ASSERT_TRUE(RunUntil([&] { return cannon() && cannon()->canControl; }, 2));
  }
  CannonController* cannon() const { return level() ? level()->_cannonScript.Get() : nullptr; }
  AimGuideController* guide() const { return eng::Engine::Get().world().FindObjectOfType<AimGuideController>(); }
  // In degrees, as the pad test's comparison with a converted atan2 shows.
  float Barrel() const { return cannon()->_dulo->transform().localRotation(); }
  Vec2 Screen(Vec2 world) const { return eng::Camera::main()->WorldToScreen(world); }
  // The move goes first so that the pointer is already in place when the button changes. Only one
  // edge is sent: after a MouseDown the button stays held until a later call sends the MouseUp,
  // which is how the tests aim for many frames.
  void Mouse(eng::InputEvent::Type type, Vec2 screen) {
    engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = screen});
    engine().InjectInput({.type = type, .button = 0, .position = screen});
    Frames(1);
  }
  // Press and release fall in separate frames, so one call costs two frames.
  void Key(eng::Key k) {
    engine().InjectInput({.type = eng::InputEvent::KeyDown, .key = k});
    Frames(1);
    engine().InjectInput({.type = eng::InputEvent::KeyUp, .key = k});
    Frames(1);
  }
  // Sends a single edge, so A can be held down while frames run.
  void Pad(eng::InputEvent::Type type, eng::PadButton b) {
    eng::InputEvent e{type};
    e.padButton = b;
    engine().InjectInput(e);
    Frames(1);
  }
  // Runs no frame itself. The position holds until the next stick event, so an empty vector has to
  // be sent to centre it.
  void Stick(Vec2 s) {
    eng::InputEvent e{eng::InputEvent::PadStick};
    e.stick = s;
    engine().InjectInput(e);
  }
  // Any object of that name, shown or not.
  static eng::SceneObject* Any(std::string_view name) {
    for (auto& o : eng::Engine::Get().world().objects())
      if (o->name() == name) return o.get();
    return nullptr;
  }
  // Hides the fixture's function of the same name for this class. A missing object also gives
  // false, so a test that expects false should first make sure that the object exists.
  static bool Visible(std::string_view name) {
    eng::SceneObject* o = Any(name);
    return o && o->activeInHierarchy();
  }
  // Empty for a missing or hidden object as well as for one without text, so comparing with the
  // expected words also checks that they are on show.
  std::string Shown(const char* name) {
    eng::SceneObject* o = eng::FindObject(name);
    auto* text = o ? o->GetComponent<eng::Text>() : nullptr;
    return text && o->activeInHierarchy() ? text->text : "";
  }
};

TEST_F(LevelControls, APressOnThePauseButtonNeverTurnsTheBarrel) {
  LoadAndWaitForControl();
  float rest = Barrel();
  auto pause = eng::UiEventSystem::LocateElement("PauseTouchArea");
  ASSERT_TRUE(pause);
  Mouse(eng::InputEvent::MouseDown, *pause);
  // Half a second of holding, time enough for a barrel that did follow the pointer to show it.
  Frames(30);
  EXPECT_FLOAT_EQ(Barrel(), rest) << "held on the button: the barrel stays";
  EXPECT_TRUE(guide()->arcPoints().empty()) << "and no aim guide";
  Mouse(eng::InputEvent::MouseUp, *pause);
  Frames(2);
  EXPECT_TRUE(level()->_pauseMenu) << "the button paused the level";
  EXPECT_EQ(level()->GetShotedBombs(), 0);

  // The same hold over the world turns it, once the menu has gone.
  Key(eng::Key::Escape);
  // Both conditions matter: control must be back, and no interface element may still lie under the
  // point, or the press would land on the menu instead of the world.
  ASSERT_TRUE(RunUntil([&] { return cannon()->canControl && !eng::UiEventSystem::Raycast(Screen({-3, 0})).object; }, 3));
  Mouse(eng::InputEvent::MouseDown, Screen({-3, 0}));
  Frames(10);
  EXPECT_NE(Barrel(), rest);
}

TEST_F(LevelControls, TheAimGuideShowsTheFlightTheReleaseWouldGiveAndThePowerItsDistanceSets) {
  LoadAndWaitForControl();
  AimGuideController* g = guide();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->arcPoints().empty()) << "nothing before a press";

  struct Hold {
    Vec2 at;
    std::vector<Vec2> arc;
    int power;
  };
  // Two points in roughly the same direction from the cannon, one farther out, so that mainly the
  // distance differs.
  Hold near{{-4.5f, -1.5f}, {}, 0}, far{{-2, 0.5f}, {}, 0};
  for (Hold* h : {&near, &far}) {
    Mouse(eng::InputEvent::MouseDown, Screen(h->at));
    Frames(2);
    h->arc = g->arcPoints();
    h->power = g->shownPower();
    // Exactly the cannon's launch velocity under the world's gravity, stepped as physics steps.
    Vec3 muzzle = cannon()->MuzzlePosition();
    // The expected arc is built from the cannon's own functions: the held point is clamped, turned
    // into a launch velocity from the muzzle, and that velocity is handed to the predictor. A
    // change to the launch rule then moves both sides together, and only a guide that departs from
    // the cannon fails.
    Vec2 v = cannon()->GetForceFrom(muzzle, cannon()->ClampTarget(Vec3(h->at, 0)));
    auto expected = AimGuideController::PredictFlight(muzzle.xy(), v, eng::Physics::gravity(), g->seconds, g->arcDots);
    ASSERT_EQ(h->arc.size(), static_cast<size_t>(g->arcDots));
    // The last dot is the strictest one to compare, since a small error in velocity grows along
    // the flight.
    EXPECT_LT(Vec2::Distance(h->arc.back(), expected.back()), 1e-3f);
    // Both sides are whole numbers, so a margin of 0.5 means equal. A launch at half of
    // fullPowerSpeed has to read 50.
    EXPECT_NEAR(h->power, std::lround(v.Length() / g->fullPowerSpeed * 100), 0.5);
    // Let go somewhere the release is refused (at the muzzle): no shot, and the guide goes.
    Mouse(eng::InputEvent::MouseUp, Screen(muzzle.xy()));
    Frames(1);
  }
  EXPECT_EQ(level()->GetShotedBombs(), 0);
  EXPECT_TRUE(g->arcPoints().empty());
  EXPECT_GT(far.power, near.power) << "the farther release is the stronger shot";
  // The first gap reflects the launch speed: if the near dots stand 0.2 apart, the far ones must
  // be more than 0.3 apart.
  EXPECT_GT(Vec2::Distance(far.arc[0], far.arc[1]), 1.5f * Vec2::Distance(near.arc[0], near.arc[1]))
      << "and its dots stand wider apart";
}

TEST_F(LevelControls, TheLastShotsPathStaysUntilTheNextShotAndTheArcMatchesTheFlight) {
  SceneOptions o;
  // The monster stands at x = 6 instead of the default -2.6, well away from these short shots, so
  // the level is still running for the second one.
  o.monsters = json::array({{{"template", "monsters/green"}, {"name", "green (1)"}, {"position", {6, -2.95}}}});
  LoadAndWaitForControl(o);
  AimGuideController* g = guide();
  Vec2 target{-3.5f, 0.5f};
  Mouse(eng::InputEvent::MouseDown, Screen(target));
  Frames(25);  // the barrel turns; the guide shows what this release gives
  // Copied before the release, because the guide empties its points once the shot is fired.
  std::vector<Vec2> arc = g->arcPoints();
  ASSERT_FALSE(arc.empty());
  Mouse(eng::InputEvent::MouseUp, Screen(target));
  ASSERT_TRUE(RunUntil([&] { return level()->GetShotedBombs() == 1; }, 1));
  Seconds(0.8);
  std::vector<Vec2> trail = g->trailPoints();
  ASSERT_GE(trail.size(), 5u);
  // The bomb really flew along the arc (nothing in its way at first).
  float nearest = 1e9f;
  // The fourth recorded point is still early in the flight. Its distance to the closest dot is
  // what counts, as trail points and dots need not fall at the same moments. The size check above
  // makes index 3 valid.
  for (Vec2 a : arc) nearest = std::min(nearest, Vec2::Distance(a, trail[3]));
  EXPECT_LT(nearest, 0.25f);
  Seconds(2);
  EXPECT_GE(g->trailPoints().size(), trail.size()) << "the path stays once the bomb is gone";
  EXPECT_TRUE(g->arcPoints().empty());

  // The next shot starts a new path.
  Mouse(eng::InputEvent::MouseDown, Screen({-4, 1.5f}));
  Frames(25);
  EXPECT_GE(g->trailPoints().size(), trail.size()) << "still shown while the next shot is aimed";
  Mouse(eng::InputEvent::MouseUp, Screen({-4, 1.5f}));
  ASSERT_TRUE(RunUntil([&] { return level()->GetShotedBombs() == 2; }, 1));
  Frames(2);
  // Two frames may already have recorded the start of the new path, so the limit is under three
  // and not zero; the old path had at least five points.
  EXPECT_LT(g->trailPoints().size(), 3u) << "the old path is gone";
}

TEST_F(LevelControls, SwitchedOffTheAimGuideShowsNothing) {
  // Stored before the level loads, so the guide finds the setting when it starts.
  prefs().SetInt(AimGuideController::kSettingKey, 0);
  LoadAndWaitForControl();
  Mouse(eng::InputEvent::MouseDown, Screen({-3, 0}));
  Frames(5);
  // Tells a hidden guide from a missing one, which Visible() alone would not.
  ASSERT_NE(Any("AimGuide"), nullptr);
  EXPECT_FALSE(Visible("AimGuide"));
  EXPECT_NE(Barrel(), 0) << "the cannon itself aims as ever";
}

TEST_F(LevelControls, TheHudCountsBombsAndWhatTheNextSkullAllows) {
  SceneOptions o;
  // With no bomb fired the medal is in reach and allows 1. After one shot the target drops to
  // three skulls, which allow 3 - 1 = 2 more.
  o.levelFields = {{"bombsMedal", 1}, {"bombs3Sculls", 3}, {"bombs2Sculls", 5}};
  o.monsters = json::array({{{"template", "monsters/green"}, {"name", "green (1)"}, {"position", {6, -2.95}}}});
  LoadAndWaitForControl(o);
  EXPECT_EQ(Shown("ShotCount"), "Bombs: 0");
  EXPECT_EQ(Shown("ShotsLeft"), "1 left");
  EXPECT_TRUE(Visible("Medal"));
  Mouse(eng::InputEvent::MouseDown, Screen({-4, 1}));
  Mouse(eng::InputEvent::MouseUp, Screen({-4, 1}));
  ASSERT_TRUE(RunUntil([&] { return level()->GetShotedBombs() == 1; }, 1));
  Frames(1);
  EXPECT_EQ(Shown("ShotCount"), "Bombs: 1");
  EXPECT_EQ(Shown("ShotsLeft"), "2 left") << "three skulls for up to two more";
  EXPECT_FALSE(Visible("Medal"));
  EXPECT_TRUE(Visible("Skull3"));

  // In an eliminator level the count is of the bombs collected, and the next mark asks for more.
  SceneOptions e;
  // Here the fields are steps that add up: two skulls at 2 + 0 = 2, three at 2 + 1 = 3 and the
  // medal at 3 + 1 = 4. Three collected bombs therefore show three skulls with one to go.
  e.levelFields = {{"eliminatorLevel", true}, {"bombs1Sculls", 2}, {"bombs2Sculls", 0}, {"bombs3Sculls", 1}, {"bombsMedal", 1}};
  Load(e);
  Frames(2);
  ASSERT_NE(Any("ShotCounter"), nullptr);
  EXPECT_TRUE(Visible("ShotCounter"));
  EXPECT_EQ(Shown("ShotCount"), "Bombs: 0");
  EXPECT_EQ(Shown("ShotsLeft"), "2 left") << "two bombs for two skulls";
  level()->CollectEliminatorBomb(3);
  Frames(1);
  EXPECT_EQ(Shown("ShotCount"), "Bombs: 3");
  EXPECT_TRUE(Visible("Skull3"));
  EXPECT_EQ(Shown("ShotsLeft"), "1 left") << "one more for the medal";
}

// The result looks ahead to the next bomb. After 3 shots another would make 4, over the limit for
// three skulls, so two skulls become the target with 5 - 3 = 2 left. From 5 shots on one skull
// remains, and no number of bombs can lose it, so the count is 0.
TEST(ShotCounter, TheBestResultInReachAndTheBombsThatKeepIt) {
  using game::LevelState;
  struct Case {
    int shots;
    LevelState state;
    int left;
  };
  // Medal at 1, three skulls at 3, two at 5.
  const Case cases[] = {{0, LevelState::PASSED_4, 1}, {1, LevelState::PASSED_3, 2}, {2, LevelState::PASSED_3, 1},
                        {3, LevelState::PASSED_2, 2}, {4, LevelState::PASSED_2, 1}, {5, LevelState::PASSED_1, 0},
                        {9, LevelState::PASSED_1, 0}};
  for (const Case& c : cases) {
    auto r = game::ShotCounterController::BestInReach(c.shots, 5, 3, 1);
    EXPECT_EQ(r.state, c.state) << c.shots;
    EXPECT_EQ(r.bombsLeft, c.left) << c.shots;
  }
}

// The steps 2, 0, 2 and 1 add up to marks at 2, 4 and 5. With 3 collected the mark is two skulls
// and 4 - 3 = 1 is missing. Going past 5 loses the medal again: 7 gives three skulls and nothing
// more to collect.
TEST(ShotCounter, AnEliminatorLevelsMarkAndTheBombsToTheNextOne) {
  using game::LevelState;
  struct Case {
    int collected;
    LevelState state;
    int more;
  };
  // Two skulls from 2, three from 4, the medal at exactly 5.
  const Case cases[] = {{0, LevelState::PASSED_1, 2}, {1, LevelState::PASSED_1, 1}, {2, LevelState::PASSED_2, 2},
                        {3, LevelState::PASSED_2, 1}, {4, LevelState::PASSED_3, 1}, {5, LevelState::PASSED_4, 0},
                        {7, LevelState::PASSED_3, 0}};
  for (const Case& c : cases) {
    auto r = game::ShotCounterController::EliminatorReach(c.collected, 2, 0, 2, 1);
    EXPECT_EQ(r.state, c.state) << c.collected;
    EXPECT_EQ(r.bombsLeft, c.more) << c.collected;
  }
}

TEST_F(LevelControls, RReplaysTheLevelOnceAndSaysSo) {
  LoadAndWaitForControl();
  Key(eng::Key::R);
  EXPECT_EQ(Events("Reset Level by key"), 0u) << "not while the level has only just loaded (as the back key)";
  Seconds(1);  // the level's sounds start: it is played from now on
  Key(eng::Key::R);
  // The second press comes while the replay is already under way and must not log another one.
  Key(eng::Key::R);
  EXPECT_EQ(Events("Reset Level by key"), 1u);
  // The replay by key has its own event name, so it is not counted as a press of the menu's
  // button.
  EXPECT_EQ(Events("Reset Level in pause"), 0u);
  EXPECT_EQ(game::InitGame::Instance->loadingScreenController->tempSceneName, "1-1") << "the level starts again";
}

TEST_F(LevelControls, RInThePauseMenuReplaysAsItsButtonDoes) {
  LoadAndWaitForControl();
  Seconds(1);
  // Opens the pause menu, so the next key arrives while the level is paused.
  Key(eng::Key::Escape);
  ASSERT_TRUE(level()->_pauseMenu);
  Key(eng::Key::R);
  EXPECT_EQ(Events("Reset Level by key"), 1u);
  EXPECT_FALSE(game::InitGame::Instance->levelPaused) << "the replay unpauses";
  EXPECT_EQ(game::InitGame::Instance->loadingScreenController->tempSceneName, "1-1");
}

TEST_F(LevelControls, APadsStickMovesTheAimAHeldAimsItsReleaseFiresAndStartPauses) {
  SceneOptions o;
  o.monsters = json::array({{{"template", "monsters/green"}, {"name", "green (1)"}, {"position", {6, -2.95}}}});
  LoadAndWaitForControl(o);
  Vec3 start = cannon()->padAimPoint();
  Stick({1, 0.5f});
  // Thirty frames are half a second. The stick's x of 1 gives 0.5 of kPadAimSpeed, and its y of
  // 0.5 gives half of that, 0.25.
  Frames(30);
  Stick({});
  Frames(1);
  Vec3 aim = cannon()->padAimPoint();
  EXPECT_NEAR(aim.x - start.x, CannonController::kPadAimSpeed * 0.5f, 0.1f) << "half a second pushed right";
  EXPECT_NEAR(aim.y - start.y, CannonController::kPadAimSpeed * 0.25f, 0.1f);
  EXPECT_TRUE(guide()->padAimShown());

  Pad(eng::InputEvent::PadButtonDown, eng::PadButton::A);
  Frames(25);
  EXPECT_EQ(guide()->arcPoints().size(), static_cast<size_t>(guide()->arcDots)) << "A held aims, with the guide";
  // The angle is taken from the barrel's own position to the aim point and turned into degrees: an
  // offset of (1, 1) would give 45. The 25 frames before it let the barrel finish turning.
  Vec2 d = (aim - cannon()->_dulo->transform().position()).xy();
  EXPECT_NEAR(Barrel(), std::atan2(d.y, d.x) * 57.29578f, 0.01f);
  EXPECT_EQ(level()->GetShotedBombs(), 0);
  Pad(eng::InputEvent::PadButtonUp, eng::PadButton::A);
  ASSERT_TRUE(RunUntil([&] { return level()->GetShotedBombs() == 1; }, 1)) << "its release fires";
  // The shot took the pad's aim point as its target, not a leftover mouse position.
  EXPECT_NEAR(cannon()->_fingerPosition.x, aim.x, 1e-4);

  Seconds(1);
  Pad(eng::InputEvent::PadButtonDown, eng::PadButton::Start);
  Pad(eng::InputEvent::PadButtonUp, eng::PadButton::Start);
  EXPECT_TRUE(level()->_pauseMenu) << "Start pauses";
  Pad(eng::InputEvent::PadButtonDown, eng::PadButton::Start);
  Pad(eng::InputEvent::PadButtonUp, eng::PadButton::Start);
  Frames(2);
  EXPECT_FALSE(level()->_pauseMenu) << "and resumes";
}

}  // namespace
}  // namespace e2e
