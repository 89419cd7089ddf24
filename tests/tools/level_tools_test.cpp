// The level tools on the built content: the autoplayer's search on a small fixture level and its
// exact replay, the tutorial's taps, `level check`'s findings, and solution files that are not
// what they should be.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tools/level/level_check.h"
#include "tools/level/level_quality.h"
#include "tools/level/level_search.h"
#include "tools/level/level_solution.h"

namespace fs = std::filesystem;
using namespace tools::level;

namespace {

// The tests count on this level having one monster that a single bomb can kill and that a shot
// straight up misses.
const fs::path kOpenShot = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/levels/openShot.json";
// A critter in a stone cup under a lid held up by a pane of glass: a bomb that breaks the glass
// from outside the cup drops the lid and shuts the critter in where no blast can see it.
const fs::path kLidTrap = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/levels/lidTrap.json";
// Two critters under a slab beside a press that cycles: a lob wins only while the head is up.
const fs::path kPressGate = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/levels/pressGate.json";

// Builds the options for a run on the built content. The default seed of 1 is also the seed stored
// with the solution in the replay test, so the two must stay equal.
SessionOptions Session(uint64_t seed = 1) {
  SessionOptions o;
  o.content = TC_CONTENT_DIR;
  o.seed = seed;
  o.stderrLevel = eng::LogLevel::Error;
  return o;
}

// A coarse search: enough for a monster in the open, cheap enough for every test run.
SearchOptions Coarse() {
  SearchOptions o;
  // Six angles by five speeds make a grid of 30 shots, the number of tries expected below. With no
  // refinement rounds, nothing is added to that grid.
  o.angleSteps = 6;
  o.speedSteps = 5;
  o.refineRounds = 0;
  o.maxShots = 2;
  o.jobs = 2;
  return o;
}

// Checks one win three ways: as the search found it, replayed in a new game, and read back from a
// solution file.
TEST(LevelAutoplay, FindsAOneBombWinOnTheFixtureAndItReplaysExactly) {
  SearchResult r = Autoplay(Session(), LevelRef::File(kOpenShot), Coarse(), RunLimits{});
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.best.won) << r.best.ToJson().dump();
  EXPECT_EQ(r.best.bombs, 1);
  // The whole grid of 30 is counted even though a win is among it, and no second bomb is tried
  // although two are allowed.
  EXPECT_EQ(r.tries, 6 * 5) << "a win on the first grid needs no refinement";
  ASSERT_EQ(r.best.shots.size(), 1u);
  const Shot& shot = r.best.shots[0];
  EXPECT_GE(shot.t, 1.0) << "the first shot waits for the level to settle";
  // Exact equality is intended. A target with more digits than its printed form would come back
  // from a file slightly different and could play another game.
  EXPECT_EQ(shot.x, Shot::Round(shot.x)) << "targets are kept as printed";

  // The same shots in a game of their own play the same game, line for line.
  Outcome again = RunLevel(Session(), LevelRef::File(kOpenShot), r.best.shots, RunLimits{});
  EXPECT_EQ(again.ToJson().dump(), r.best.ToJson().dump());
  // The win time is also compared as a number, so a difference cannot hide in how the JSON prints
  // it.
  EXPECT_EQ(again.winTime, r.best.winTime);

  // Through a solution file and back.
  testing_support::TempDir dir;
  // Holds the scene name, the seed and the outcome, in that order.
  Solution s{"openShot", 1, r.best};
  std::string error;
  ASSERT_TRUE(WriteSolutionFile(dir.path() / "openShot.json", s, &error)) << error;
  auto read = ReadSolutionFile(dir.path() / "openShot.json", &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->outcome.ToJson(), r.best.ToJson());
}

TEST(LevelAutoplay, AShotThatMissesIsNotAWin) {
  // Straight up from the cannon: the bomb comes down on the cannon's side, far from the monster.
  Outcome o = RunLevel(Session(), LevelRef::File(kOpenShot), {{-1, -6.48, 1.0}}, RunLimits{});
  // A run that could not start would also count as not won, so an error is ruled out before the
  // miss is judged.
  ASSERT_TRUE(o.error.empty()) << o.error;
  EXPECT_FALSE(o.won);
  // Shows that the bomb was really fired; otherwise a shot that never left the cannon would pass
  // as a miss.
  EXPECT_EQ(o.bombs, 1);
  EXPECT_EQ(o.killed, 0);
  EXPECT_EQ(o.monsters, 1);
  EXPECT_FALSE(o.blasts.empty()) << "the bomb went off somewhere";
}

// The same coarse search options are passed as for the open level, but the count of one try shows
// that the grid is not used here.
TEST(LevelAutoplay, ATutorialIsPlayedByTappingItsHands) {
  SearchResult r = Autoplay(Session(), LevelRef::Named("1-1"), Coarse(), RunLimits{});
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.best.won);
  EXPECT_EQ(r.tries, 1) << "no search: the hands say where";
  ASSERT_EQ(r.best.shots.size(), 1u);
  EXPECT_EQ(r.best.bombs, 1);
}

// Each case is a small scene with one thing wrong, or with nothing wrong where both expectations
// are null, as in boxOfFour. That case is the counterpart of boxOfThree: the box keeps its
// template's own monsters instead of the two listed by the scene, and no error may follow.
TEST(LevelCheck, ReportsWhatALevelLacks) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    const char* objects;
    const char* error;    // expected among the errors, or null
    const char* warning;  // expected among the warnings, or null
  } cases[] = {
      {"noMonsters",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "level/cannon", "position": [-6, -3]}])j",
       "no monsters", "no moon"},
      {"untaggedMonster",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController", "bombsMedal": 4}]},
           {"template": "monsters/green", "name": "green (1)", "tag": "Untagged", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]}])j",
       "no monsters", "is not tagged \"Monster\""},
      {"fallingMonster",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "level/cannon", "position": [-6, -3]},
           {"template": "monsters/green", "name": "green (1)", "position": [3, -3]}])j",
       "died before any shot", nullptr},
      {"killZoneWithoutTarget",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"name": "killZone", "layer": "NoRaycast", "position": [4, -3.3],
            "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "KillingSpikeController"}]}])j",
       "kill zone \"killZone\" has no objectToMessage", nullptr},
      {"mergeWithAnEmptyEntry",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"id": "floor", "template": "building/cartFloor", "position": [4, -3.3]},
           {"name": "merge", "components": [{"type": "HingeStaticJointHard", "mainBody": {"ref": "floor"}, "secondBodies": [null]}]}])j",
       "secondBodies[0] is empty", nullptr},
      {"weldOnOneBody",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"template": "level/weight", "name": "weight (1)", "position": [4, -2.7]},
           {"template": "markers/hingeStatic", "name": "weld (1)", "position": [4, -3.2]}])j",
       "move with one body", nullptr},
      {"boxOfThree",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"template": "level/monsterBox", "name": "monsterBox (1)", "position": [2, -2.9],
            "components": [{"type": "MonsterBoxController",
                            "monstersTemplates": [{"template": "monsters/green"}, {"template": "monsters/orange"}]}]}])j",
       "monster box \"monsterBox (1)\" makes 3 monsters", nullptr},
      {"boxOfFour",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"template": "level/monsterBox", "name": "monsterBox (1)", "position": [2, -2.9]}])j",
       nullptr, nullptr},
      {"pivotWithoutAnActorToHoldIt",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController"}]},
           {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]},
           {"name": "bare (1)", "position": [4, -2],
            "components": [{"type": "BoxCollider", "size": [0.4, 0.4]}, {"type": "RigidBody", "bodyType": "Kinematic"}]},
           {"name": "bare (2)", "position": [4.1, -2],
            "components": [{"type": "BoxCollider", "size": [0.4, 0.4]}, {"type": "RigidBody", "bodyType": "Kinematic"}]},
           {"template": "markers/hingeDynamic", "name": "pivot (1)", "position": [4.05, -2]}])j",
       "has no actor to hold the joint", nullptr},
      {"thresholds",
       R"j([{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
           {"name": "LevelController", "components": [{"type": "LevelController", "bombsMedal": 4, "bombs3Sculls": 2}]},
           {"template": "monsters/green", "name": "green (1)", "position": [0, -3.05]},
           {"template": "building/ground", "position": [0, -3.9]}])j",
       nullptr, "thresholds out of order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name serves as both file name and scene name, so a failing case is easy to find
    // from its trace.
    auto file = dir.Write(std::string(c.name) + ".json",
                          std::string(R"({"scene": ")") + c.name + R"(", "objects": )" + c.objects + "}");
    CheckReport r = CheckLevel(Session(), LevelRef::File(file), 6);
    // Looks for a part of a message, so a case does not depend on the rest of the wording or on
    // what else is reported.
    auto has = [](const std::vector<std::string>& list, const char* text) {
      for (const auto& s : list)
        if (s.find(text) != std::string::npos) return true;
      return false;
    };
    // The two nulls mean different things. A null error demands a report without errors, while a
    // null warning makes no claim, so extra warnings do not fail a case.
    if (c.error) {
      EXPECT_TRUE(has(r.errors, c.error)) << r.ToText();
    } else {
      EXPECT_TRUE(r.ok()) << r.ToText();
    }
    // In the thresholds case bombsMedal is 4 and bombs3Sculls is 2. The wrong order must give a
    // warning and still leave the report without errors.
    if (c.warning) {
      EXPECT_TRUE(has(r.warnings, c.warning)) << r.ToText();
    }
  }
}

// Stricter than the table above: this level may not have a single warning, and its counts show
// that the check really saw the monster and the cannon.
TEST(LevelCheck, AShippedLevelIsClean) {
  CheckReport r = CheckLevel(Session(), LevelRef::Named("1-3"));
  EXPECT_TRUE(r.ok()) << r.ToText();
  EXPECT_TRUE(r.warnings.empty()) << r.ToText();
  EXPECT_EQ(r.counts["monsters"], 1);
  EXPECT_EQ(r.counts["cannons"], 1);
}

TEST(LevelQuality, TheRandomFirstShotsAreTheSameEveryRunAndWithinTheAimRange) {
  AimRange aim;
  aim.hasCannon = true;
  aim.pivotX = -6;
  aim.pivotY = -3;
  aim.maxSpeed = 12;
  // Asks for eight shots drawn with seed 7. The same call must repeat them exactly, while seed 8
  // must give a different list.
  auto a = RandomFirstShots(aim, 8, 7);
  auto b = RandomFirstShots(aim, 8, 7);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(ShotsToJson(a), ShotsToJson(b)) << "the draw is fixed by its seed";
  EXPECT_NE(ShotsToJson(a), ShotsToJson(RandomFirstShots(aim, 8, 8)));
  for (const Shot& s : a) {
    // Right of the cannon and above its pivot, no nearer than the barrel and no farther than the
    // fastest launch asks.
    double dx = s.x - aim.pivotX, dy = s.y - aim.pivotY;
    double r = std::hypot(dx, dy);
    // With neither offset below zero, the aim lies between level to the right and straight up. The
    // margin only absorbs small numeric error.
    EXPECT_GE(dx, -1e-3);
    EXPECT_GE(dy, -1e-3);
    // A target's distance from the pivot is the barrel length plus launch speed divided by k, so
    // the slowest and fastest launches set the nearest and farthest targets. With maxSpeed at 12,
    // the far limit is the barrel plus 12 / k.
    EXPECT_GE(r, aim.barrel + aim.minSpeed / aim.k - 1e-2);
    EXPECT_LE(r, aim.barrel + aim.maxSpeed / aim.k + 1e-2);
  }
}

TEST(LevelQuality, DifficultyIsTheShareOfTheGridThatWinsWithinThreeSkulls) {
  QualityOptions q;
  // Leaves the soft-lock test out, so this run measures only the difficulty.
  q.softLocks = false;
  q.gridAngles = 6;
  q.gridSpeeds = 5;
  q.jobs = 2;
  QualityReport r = MeasureQuality(Session(), LevelRef::File(kOpenShot), q);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.difficulty);
  const Difficulty& d = *r.difficulty;
  EXPECT_EQ(d.shots, 30);
  EXPECT_GT(d.wins, 0) << "a critter in the open is hit by some of the grid";
  // The bounds are strict on both sides: a grid that always or never wins would say nothing about
  // how the share is counted.
  EXPECT_LT(d.wins, d.shots) << "and missed by others (straight up comes down on the cannon)";
  EXPECT_EQ(d.wins, static_cast<int>(d.winning.size()));
  // The cast matters, as whole-number division would give 0 for any share below one. For instance,
  // 3 wins in 30 shots must give 0.1.
  EXPECT_DOUBLE_EQ(d.share, static_cast<double>(d.wins) / d.shots);
  // A shot counted as winning wins when played on its own.
  Outcome o = RunLevel(Session(), LevelRef::File(kOpenShot), {d.winning.front()}, RunLimits{});
  // A win alone is not enough to be counted: it must also use no more bombs than the level's
  // three-skull limit.
  EXPECT_TRUE(o.won && o.bombs <= o.bombs3Sculls) << o.ToJson().dump();
}

// Runs the soft-lock test through CheckLevel, which takes the quality options as its last
// argument, first on a level with a trap and then on one without.
TEST(LevelQuality, ACritterShutInByTheFirstShotFailsTheSoftLockTest) {
  QualityOptions q = QualityOptions::Quick();
  q.jobs = 2;
  CheckReport trap = CheckLevel(Session(), LevelRef::File(kLidTrap), 4, &q);
  ASSERT_TRUE(trap.softLocks) << trap.ToText();
  EXPECT_FALSE(trap.softLocks->trapping.empty()) << trap.ToText();
  // A shot that traps the critter is an error and not a warning, so the whole check fails.
  EXPECT_FALSE(trap.ok());
  bool named = false;
  for (const auto& e : trap.errors) named |= e.find("soft-lock: after a first shot at") != std::string::npos;
  EXPECT_TRUE(named) << trap.ToText();
  nlohmann::json j = trap.ToJson();
  ASSERT_TRUE(j["softLocks"].is_array());
  // The JSON must list exactly the trapping shots held in the report, each with its target.
  EXPECT_EQ(j["softLocks"].size(), trap.softLocks->trapping.size());
  EXPECT_TRUE(j["softLocks"][0].contains("target"));

  // A critter in the open cannot be shut in: the list is there, and empty.
  CheckReport open = CheckLevel(Session(), LevelRef::File(kOpenShot), 4, &q);
  // The value is set even when no trap is found, which tells "tested, none found" apart from "not
  // tested". In the JSON the same result is an empty list.
  ASSERT_TRUE(open.softLocks) << open.ToText();
  EXPECT_EQ(open.ToJson()["softLocks"], nlohmann::json::array()) << open.ToText();
  // Shows that all the requested first shots were tried, so the empty list does not come from a
  // test that played nothing.
  EXPECT_EQ(open.softLocks->tried, q.softLockShots);
  EXPECT_FALSE(open.ToJson().contains("difficulty")) << "the quick form measures no difficulty";
}

// A first shot that bursts at the cannon's foot changes nothing but the press's moment; the
// known win, fired at rest after it, meets the head coming down. A player waits for the press,
// and so must the soft-lock test, or it reports a trap where there is none.
TEST(LevelQuality, AWinTimedToACyclingPressStillStandsAfterAHarmlessFirstShot) {
  const Shot harmless{1.62, -6.22, -1.118};
  const Shot win{1.6167, -3.787, -1.358};
  // This and the next run check the fixture itself. The win must work alone and must fail when
  // fired at rest after the harmless shot, or the rest of the test would prove nothing.
  ASSERT_TRUE(RunLevel(Session(), LevelRef::File(kPressGate), {win}, RunLimits{}).won);
  // A time of -1 gives no fixed moment: the shot is fired once the level is at rest after the shot
  // before it.
  Outcome atRest = RunLevel(Session(), LevelRef::File(kPressGate), {harmless, {-1, win.x, win.y}}, RunLimits{});
  ASSERT_FALSE(atRest.won) << "the fixture's win no longer depends on the press's moment";

  QualityOptions q = QualityOptions::Quick();
  q.jobs = 2;
  // Replaces the random draw with this single shot, which is why exactly one is counted as tried
  // below.
  q.firstShots = {harmless};
  q.knownWin = {win};
  // A search too coarse to find the lob itself, so that the known win decides.
  q.search.angleSteps = 1;
  // One angle and one speed leave a single try, with no refinement and no second bomb.
  q.search.speedSteps = 1;
  q.search.refineRounds = 0;
  q.search.maxShots = 1;
  QualityReport waited = MeasureQuality(Session(), LevelRef::File(kPressGate), q);
  ASSERT_TRUE(waited.error.empty()) << waited.error;
  ASSERT_TRUE(waited.softLocks);
  EXPECT_EQ(waited.softLocks->tried, 1);
  EXPECT_TRUE(waited.softLocks->trapping.empty()) << ShotsToJson(waited.softLocks->trapping).dump();

  // Turns off the retries of the known win at later moments. Nothing else changes between the two
  // measurements, so going from no trapping shot to one is due to the waiting alone.
  q.knownWinMoments = 0;
  QualityReport hasty = MeasureQuality(Session(), LevelRef::File(kPressGate), q);
  ASSERT_TRUE(hasty.softLocks);
  EXPECT_EQ(hasty.softLocks->trapping.size(), 1u) << "the same search without waiting finds no win";
}

// Covers a wrong type, a missing or negative time, a target that is too short, not numeric or too
// far away, a negative seed and text that is not JSON. The time -1, which code may use for a shot
// fired at rest, is refused in a file.
TEST(LevelSolutions, MalformedShotsAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* why;
  } cases[] = {
      {R"({"shots": {}})", "must be a list"},
      {R"({"shots": [{"target": [1, 2]}]})", "\"t\""},
      {R"({"shots": [{"t": -1, "target": [1, 2]}]})", "\"t\""},
      {R"({"shots": [{"t": 1, "target": [1]}]})", "\"target\""},
      {R"({"shots": [{"t": 1, "target": ["a", 2]}]})", "\"target\""},
      {R"({"shots": [{"t": 1, "target": [1e9, 2]}]})", "out of the world"},
      {R"({"seed": -3, "shots": []})", "\"seed\""},
      {R"(not json)", "parse"},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto file = dir.Write("bad.json", c.json);
    // Declared anew for each case, so a reason left from the previous one cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(ReadSolutionFile(file, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(LoadSolution(dir.path(), "../bad", &error)) << "a scene name never leaves the solutions folder";
  EXPECT_FALSE(IsPlainSceneName("a/b"));
  // Digits and a hyphen are allowed, as the shipped scene names need them; a slash is not.
  EXPECT_TRUE(IsPlainSceneName("1-10"));
}

}  // namespace
