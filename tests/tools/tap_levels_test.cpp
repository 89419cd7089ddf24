// Tap levels on a small fixture: monsters dropped by tapping their bricks fall through bomb
// bonuses onto spikes. A bonus pays once however many monsters touch it, its label rises on time,
// the bomb factor is read once per play, and tap plays replay exactly through their files.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/level/bombs_label_after_bonus_collect_script.h"
#include "game/level/bonus_controller.h"
#include "game/level/level_controller.h"
#include "support/engine_fixture.h"
#include "tools/level/level_check.h"
#include "tools/level/level_run.h"
#include "tools/level/level_session.h"
#include "tools/level/level_solution.h"

namespace fs = std::filesystem;
using namespace tools::level;

namespace {

const fs::path kTapDrop = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/levels/tapDrop.json";

// Only errors reach stderr. The seed is left at its default, so each session made from these
// options starts alike.
SessionOptions Session() {
  SessionOptions o;
  o.content = TC_CONTENT_DIR;
  o.stderrLevel = eng::LogLevel::Error;
  return o;
}

// The closing true marks the shot as a tap; without it the same numbers would be a shot at a
// target.
Shot Tap(double t, double x, double y) { return {t, x, y, true}; }

// The three bricks, left first.
const std::vector<Shot> kAllTaps = {Tap(1.0, -4, 0), Tap(1.5, 2.5, 0), Tap(1.6, 3.5, 0)};

// Null when the object is missing or carries no BonusController, so callers test the result before
// using it.
game::BonusController* Bonus(const char* name) {
  eng::SceneObject* o = eng::FindObject(name);
  return o ? o->GetComponent<game::BonusController>() : nullptr;
}

TEST(TapLevels, TappingEveryBrickWinsAndASharedBonusPaysOnce) {
  // Three monsters but two bonuses: the bricks at 2.5 and 3.5 are tapped 0.1 s apart and drop
  // their monsters through the same one.
  Outcome o = RunLevel(Session(), LevelRef::File(kTapDrop), kAllTaps, RunLimits{});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_TRUE(o.won) << o.ToJson().dump();
  EXPECT_TRUE(o.tapLevel);
  EXPECT_EQ(o.killed, 3);
  EXPECT_EQ(o.bombs, 0) << "no cannon was fired";
  EXPECT_EQ(o.collected, 2) << "two monsters through one bonus collect it once";
  ASSERT_EQ(o.shots.size(), 3u);
  EXPECT_TRUE(o.shots[0].tap);

  // Through a solution file and back, and again in a game of its own: the same play.
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteSolutionFile(dir.path() / "tapDrop.json", Solution{"tapDrop", 1, o}, &error)) << error;
  auto read = ReadSolutionFile(dir.path() / "tapDrop.json", &error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(read->outcome.tapLevel);
  EXPECT_EQ(read->outcome.collected, 2);
  EXPECT_EQ(read->outcome.ToJson(), o.ToJson());
  Outcome again = RunLevel(Session(), LevelRef::File(kTapDrop), read->outcome.shots, RunLimits{});
  EXPECT_EQ(again.ToJson().dump(), o.ToJson().dump());
  // Compared with no tolerance, since a replay that ends even one frame later is not the same
  // play.
  EXPECT_EQ(again.winTime, o.winTime);
}

TEST(TapLevels, WithoutTheRightTapsTheLevelIsNotWon) {
  Outcome none = RunLevel(Session(), LevelRef::File(kTapDrop), {}, RunLimits{});
  ASSERT_TRUE(none.error.empty()) << none.error;
  EXPECT_FALSE(none.won);
  EXPECT_EQ(none.killed, 0);
  // The first tap hits no brick and must neither count nor end the play. The second drops the left
  // monster through its bonus, giving one kill and one bomb, and the other two monsters keep the
  // level from being won.
  Outcome missed = RunLevel(Session(), LevelRef::File(kTapDrop), {Tap(1.0, 0, 3), Tap(1.5, -4, 0)}, RunLimits{});
  EXPECT_FALSE(missed.won);
  EXPECT_EQ(missed.killed, 1);
  EXPECT_EQ(missed.collected, 1);
}

TEST(TapLevels, ATapShotIsATapOrATargetNeverBoth) {
  std::string error;
  // A shot with both keys is refused rather than one of them being preferred, and a tap with a
  // single coordinate is refused as well.
  EXPECT_FALSE(ShotsFromJson(nlohmann::json::parse(R"([{"t": 1, "tap": [0, 0], "target": [0, 0]}])"), &error));
  EXPECT_FALSE(ShotsFromJson(nlohmann::json::parse(R"([{"t": 1, "tap": [0]}])"), &error));
  auto ok = ShotsFromJson(nlohmann::json::parse(R"([{"t": 1, "tap": [0.5, -1]}, {"t": 2, "target": [1, 1]}])"), &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_TRUE((*ok)[0].tap);
  EXPECT_FALSE((*ok)[1].tap);
}

TEST(TapLevels, TheLabelRisesAtFrame24FadesIn56StepsAndTheBonusGoes12sLater) {
  LevelSession s(Session());
  std::string error;
  ASSERT_TRUE(s.Boot(&error) && s.StartLevel(LevelRef::File(kTapDrop), &error)) << error;
  // A handle turns false once its object is destroyed, which is how the loop below sees the bonus
  // and the label go.
  eng::Handle<game::BonusController> bonus(Bonus("bonus (1)"));
  ASSERT_TRUE(bonus);
  game::BombsLabelAfterBonusCollectScript* label = bonus->bombsCanvas.Get();
  ASSERT_NE(label, nullptr);
  // A plain pointer, unlike the handles around it: the loop asks holder before following it and
  // leaves it alone once the label has shown.
  eng::Text* text = label->bombsText.Get();
  ASSERT_NE(text, nullptr);
  // Taken before play starts, while the label is still under the bonus. Later the holder leaves
  // the bonus, and its end is timed separately.
  eng::Handle<eng::SceneObject> holder(&label->transform().parent()->gameObject());
  s.QueueTap(60, {-4, 0});
  long collectedAt = -1, shownAt = -1, labelGoneAt = -1, bonusGoneAt = -1;
  // Each mark stays at -1 until its event and is then written once, so it keeps the first frame at
  // which the event was seen. The loop ends when the bonus is gone, or after 20 seconds of play if
  // something never happens.
  for (int i = 0; i < 20 * LevelSession::kFps && bonusGoneAt < 0; ++i) {
    s.Frame();
    long f = s.levelFrame();
    if (collectedAt < 0 && bonus && bonus->isExposed) collectedAt = f;
    if (shownAt < 0 && holder && text->gameObject().activeInHierarchy()) {
      shownAt = f;
      EXPECT_EQ(text->text, "+1");
      EXPECT_EQ(holder->transform().parent(), nullptr) << "the label leaves the bonus as it shows";
    }
    if (shownAt >= 0 && labelGoneAt < 0 && !holder) labelGoneAt = f;
    if (collectedAt >= 0 && bonusGoneAt < 0 && !bonus) bonusGoneAt = f;
  }
  ASSERT_GE(collectedAt, 0) << "the monster never reached the bonus";
  ASSERT_GE(shownAt, 0);
  // Frame 24 of the pick-up at 0.03 s a frame, the first shown at once: 0.69 s.
  EXPECT_NEAR((shownAt - collectedAt) / 60.0, 23 * 0.03, 1.5 / 60);
  ASSERT_GE(labelGoneAt, 0);
  // 56 steps of 0.02 s make 1.12 s, or 67.2 frames, which cannot fall exactly on a frame; hence
  // the slack of 2.5 frames.
  EXPECT_NEAR((labelGoneAt - shownAt) / 60.0, 56 * 0.02, 2.5 / 60);
  ASSERT_GE(bonusGoneAt, 0);
  // The 12 s run from the label's showing, not from the pick-up, so the bonus object outlives its
  // label by almost 11 s.
  EXPECT_NEAR((bonusGoneAt - shownAt) / 60.0, 12, 1.5 / 60);
}

TEST(TapLevels, TheBombFactorIsReadOnceSoARemoteValueMidLevelKeepsTheMedal) {
  LevelSession s(Session());
  std::string error;
  ASSERT_TRUE(s.Boot(&error)) << error;
  // Set before StartLevel, because the level takes the factor for the whole play and a later
  // change must not reach it.
  game::Constants::ELIMINATOR_BOMBS_KOEFF = 2;
  ASSERT_TRUE(s.StartLevel(LevelRef::File(kTapDrop), &error)) << error;
  for (int i = 0; i < 10; ++i) s.Frame();
  // The remote configuration answers while the level is played.
  game::Constants::ELIMINATOR_BOMBS_KOEFF = 3;
  Outcome o = PlayShots(s, kAllTaps, RunLimits{});
  ASSERT_TRUE(o.won) << o.ToJson().dump();
  // 2 bonuses x 1 bomb x 2 = 4. Had the later factor of 3 been used, it would be 6.
  EXPECT_EQ(o.collected, 4) << "two bonuses worth one bomb each, doubled";
  game::LevelController* level = s.level();
  ASSERT_NE(level, nullptr);
  // The thresholds are scaled by the same factor as the bonuses: 2 + 2 adds up to the 4 bombs
  // collected, which is just enough for the medal.
  EXPECT_EQ(level->bombs2Sculls, 2);
  EXPECT_EQ(level->bombsMedal, 2);
  EXPECT_EQ(level->earnedLevelState, game::LevelState::PASSED_4);
  // The factor is static and outlives the session, so it goes back to 1 for the tests that run
  // after this one in the same process.
  game::Constants::ELIMINATOR_BOMBS_KOEFF = 1;
}

// The fixture with its left bonus fading from `fadeFrom` seconds on.
fs::path FadingFixture(const testing_support::TempDir& dir, double fadeFrom) {
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(kTapDrop));
  // The component list is replaced whole, so the bonus keeps nothing from the fixture's own list.
  // Objects without a name read as "" and are passed over.
  for (auto& o : scene["objects"])
    if (o.value("name", "") == "bonus (1)")
      o["components"] = {{{"type", "BonusController"}, {"disappearing", true}, {"delayBeforeStartDisappearing", fadeFrom},
                          {"speedOfDisappearing", 0.04}}};
  fs::path file = dir.path() / "tapDropFading.json";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned. It lives in the caller's directory, which must outlast the loading of the
  // level.
  std::ofstream(file) << scene.dump();
  return file;
}

TEST(TapLevels, AMonsterCatchingAFadingBonusStopsTheFadeAndItShowsInFullAgain) {
  testing_support::TempDir dir;
  LevelSession s(Session());
  std::string error;
  ASSERT_TRUE(s.Boot(&error) && s.StartLevel(LevelRef::File(FadingFixture(dir, 1.0)), &error)) << error;
  eng::Handle<game::BonusController> bonus(Bonus("bonus (1)"));
  ASSERT_TRUE(bonus);
  // Frame 60 is one second in, the moment the fade is set to begin, so the monster falls while the
  // bonus is fading.
  s.QueueTap(60, {-4, 0});
  bool sawFading = false;
  for (int i = 0; i < 3 * LevelSession::kFps && bonus && !bonus->isExposed; ++i) {
    s.Frame();
    // Gathered over all frames, because the catch stops the fade and the last frame alone would
    // not show it.
    sawFading = sawFading || bonus->fading();
  }
  ASSERT_TRUE(bonus && bonus->isExposed);
  EXPECT_TRUE(sawFading) << "the monster came while it faded";
  EXPECT_FALSE(bonus->fading());
  // The catch is seen at the end of a frame; the colour is read one frame later.
  s.Frame();
  auto* clip = bonus->GetAnimationOfMovieClip();
  ASSERT_NE(clip, nullptr);
  // Exact, so that even one leftover step of the fade would fail.
  EXPECT_EQ(clip->animationChildDataArray.front().spriteRenderer->color.a, 1.0f);
  EXPECT_EQ(s.level()->GetCollectedBombs(), 1);
}

TEST(TapLevels, ABonusNobodyTakesFadesIntoItsCloudAndPaysNothing) {
  testing_support::TempDir dir;
  LevelSession s(Session());
  std::string error;
  ASSERT_TRUE(s.Boot(&error) && s.StartLevel(LevelRef::File(FadingFixture(dir, 0.2)), &error)) << error;
  eng::Handle<game::BonusController> bonus(Bonus("bonus (1)"));
  ASSERT_TRUE(bonus);
  // No tap is queued yet, so no monster can take the bonus while it fades.
  for (int i = 0; i < 4 * LevelSession::kFps && bonus; ++i) s.Frame();
  EXPECT_FALSE(bonus) << "faded, and gone with its cloud";
  // The monster dropped after it went collects nothing.
  s.QueueTap(s.nextFrame(), {-4, 0});
  // Gives the monster three seconds to fall through the place where the bonus was; a count read at
  // once would prove nothing.
  for (int i = 0; i < 3 * LevelSession::kFps; ++i) s.Frame();
  EXPECT_EQ(s.level()->GetCollectedBombs(), 0);
}

TEST(TapLevels, TheCheckAddsTheBonusesUpAgainstTheThresholds) {
  CheckReport r = CheckLevel(Session(), LevelRef::File(kTapDrop), 2, nullptr);
  EXPECT_EQ(r.counts["bonusBombs"], 2);
  // Other complaints about this small fixture are allowed; only the one about the sum may not
  // appear.
  for (const std::string& e : r.errors) EXPECT_EQ(e.find("thresholds add up"), std::string::npos) << e;

  // The same level with a medal no play can reach.
  testing_support::TempDir dir;
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(kTapDrop));
  // Reached by position, so the fixture must keep its level controller as the first component of
  // its second object. A medal of 3 brings the thresholds to 4, while the bonuses offer 2.
  scene["objects"][1]["components"][0]["bombsMedal"] = 3;
  fs::path file = dir.path() / "tapDropOver.json";
  std::ofstream(file) << scene.dump();
  CheckReport over = CheckLevel(Session(), LevelRef::File(file), 2, nullptr);
  bool named = false;
  for (const std::string& e : over.errors) named = named || e.find("add up to 4 bombs but the bonuses offer 2") != std::string::npos;
  EXPECT_TRUE(named) << over.ToText();
}

}  // namespace
