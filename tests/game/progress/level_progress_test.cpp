// Passing levels: the scoring tables, what opens next, best times and totals, the next-level
// steps and the progress summaries.
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/sqlite_preferences_store.h"
#include "game/core/core_fixture.h"
#include "game/core/loading_screen_controller.h"
#include "game/core/utils.h"
#include "game/progress/scoring.h"

namespace game_testing {
namespace {

using game::Constants;
using game::LevelState;

// Fewer shots are better, and each threshold belongs to the better side: 8 shots still give
// PASSED_2 while 9 fall to PASSED_1, and 4 or fewer earn the medal state.
TEST(Scoring, CannonLevelsCountShotsAgainstTheThresholds) {
  // bombs2Sculls 8, bombs3Sculls 6, bombsMedal 4
  const std::pair<int, LevelState> table[] = {
      {12, LevelState::PASSED_1}, {9, LevelState::PASSED_1}, {8, LevelState::PASSED_2}, {7, LevelState::PASSED_2},
      {6, LevelState::PASSED_3},  {5, LevelState::PASSED_3}, {4, LevelState::PASSED_4}, {0, LevelState::PASSED_4}};
  for (auto [shots, state] : table) EXPECT_EQ(game::ScoreCannonLevel(shots, 8, 6, 4), state) << shots << " shots";
}

TEST(Scoring, EliminatorLevelsCountCollectedBombs) {
  // thresholds 5, 5, 5, 5 (already multiplied)
  for (int c = 0; c <= 30; ++c) {
    // The thresholds add up: 5 + 5 = 10 for the second state, 15 for the third and 20 for the
    // medal. The medal needs exactly the full sum; 21 to 30 give PASSED_3 like 15 to 19.
    LevelState expected = c < 10 ? LevelState::PASSED_1 : c < 15 ? LevelState::PASSED_2 : c == 20 ? LevelState::PASSED_4 : LevelState::PASSED_3;
    EXPECT_EQ(game::ScoreEliminatorLevel(c, 5, 5, 5, 5), expected) << c << " collected";
  }
}

// The Play helpers put a finished level together from preferences and fields and call LevelPassed,
// which reads them as it would after a real play. No scene of a level is needed.
class Progress : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    gameService->signInResult = platform::SignInResult::Failure;
    StartFromFirstScene();
    Frames(2);
    level = MakeRunningLevel();
  }
  // The room and level come from the preferences, the shots and time from the running level, so
  // both must be set before LevelPassed. The thresholds are fixed at 8, 6 and 4: up to 4 shots
  // store 5, up to 6 store 4, up to 8 store 3, more store 2.
  void PlayCannonLevel(int room, int lvl, int shots, int seconds = 30) {
    prefs().SetInt("currentRoom", room);
    prefs().SetInt("currentLevelKey", lvl);
    level->eliminatorLevel = false;
    level->bombs2Sculls = 8;
    level->bombs3Sculls = 6;
    level->bombsMedal = 4;
    level->_shotedBombs = shots;
    level->_secondsPassedFromTheBegginningTheLevel = seconds;
    manager().LevelPassed();
  }
  void PlayEliminatorLevel(int e, int collected, int seconds = 30) {
    prefs().SetInt("currentLevelEliminatorKey", e);
    level->eliminatorLevel = true;
    // LevelPassed multiplies these fields in place, so they are put back to 5 before each play;
    // otherwise a second play on the same level would multiply them again.
    level->bombs1Sculls = level->bombs2Sculls = level->bombs3Sculls = level->bombsMedal = 5;
    level->_collectedBombs = collected;
    level->_secondsPassedFromTheBegginningTheLevel = seconds;
    manager().LevelPassed();
  }
  game::InitGame* Root() { return game::InitGame::Instance.Get(); }
  // Reads the save dictionary, the part of the progress that goes to the cloud. An empty optional
  // means the key is not in it, even if the preferences have it.
  std::optional<int32_t> Dict(const std::string& key) { return manager().deviceDataSaves.Get(key); }

  TestLevel* level = nullptr;
};

TEST_F(Progress, PassingALevelStoresItsResultAndOpensTheNext) {
  PlayCannonLevel(1, 1, 5, 42);
  // 5 shots are within 6 but above 4, which is PASSED_3, stored as 4.
  EXPECT_EQ(prefs().GetInt("c1-1"), 4);
  EXPECT_EQ(Dict("c1-1"), 4);
  EXPECT_TRUE(manager().resultWasImproved);
  EXPECT_EQ(prefs().GetInt("c1-2"), 1);
  EXPECT_EQ(Dict("c1-2"), 1);
  EXPECT_EQ(prefs().GetInt("levelTime_1-1"), 42);
  EXPECT_FALSE(Dict("levelTime_1-1")) << "times stay on the device";
  EXPECT_FALSE(prefs().dirty());
}

TEST_F(Progress, AWorseReplayKeepsTheResultButAddsMonstersAndMayImproveTheTime) {
  PlayCannonLevel(1, 3, 6, 50);
  manager().totalMonstersKilled = 3;
  // 12 shots give only PASSED_1, stored as 2, so the 4 from the first play stays. The 40 seconds
  // beat the earlier 50 and are stored all the same, since result and time are judged apart.
  PlayCannonLevel(1, 3, 12, 40);
  EXPECT_EQ(prefs().GetInt("c1-3"), 4);
  EXPECT_FALSE(manager().resultWasImproved);
  EXPECT_EQ(prefs().GetInt("TOTAL_MONSTERS_KILLED_KEY"), 3);
  // The counter is emptied once it has been added to the total, or the next pass would count the
  // same monsters again.
  EXPECT_EQ(manager().totalMonstersKilled, 0);
  EXPECT_EQ(prefs().GetInt("levelTime_1-3"), 40);
  PlayCannonLevel(1, 3, 12, 45);
  EXPECT_EQ(prefs().GetInt("levelTime_1-3"), 40) << "the best time stays";
}

TEST_F(Progress, MonstersOfALevelLeftUnpassedCountAtTheNextPass) {
  manager().totalMonstersKilled = 4;  // a level left from its pause menu
  manager().totalMonstersKilled += 2;
  PlayCannonLevel(1, 1, 3);
  // The counter runs on across levels until a pass collects it: 4 + 2 = 6.
  EXPECT_EQ(prefs().GetInt("TOTAL_MONSTERS_KILLED_KEY"), 6);
}

TEST_F(Progress, Level19OpensLevel20AndLevel20OpensTheNextRoomOnly) {
  PlayCannonLevel(2, 19, 7);
  EXPECT_EQ(prefs().GetInt("c2-20"), 1);
  EXPECT_FALSE(prefs().HasKey("room_3"));

  PlayCannonLevel(2, 20, 7);
  // A room key goes from 1 for open to 2 once its level 20 is passed.
  EXPECT_EQ(prefs().GetInt("room_2"), 2);
  EXPECT_EQ(Dict("room_2"), 2);
  EXPECT_EQ(prefs().GetInt("room_3"), 1) << "even though room 3 may not exist";
  EXPECT_EQ(Dict("room_3"), 1);
  EXPECT_FALSE(prefs().HasKey("c2-21"));
  EXPECT_FALSE(prefs().HasKey("c3-1")) << "its selector opens the first level";
  EXPECT_EQ(prefs().GetInt("ADS_FLAG_1_KEY"), 1);
  EXPECT_EQ(prefs().GetInt("ADS_FLAG_2_KEY"), 1);
}

TEST_F(Progress, AnOpenedRoomOrLevelIsNeverClosedOrLoweredByPlay) {
  // Both keys already hold more than the 1 that opening would write: level 20 opens room_3, and
  // level 5 opens c2-6. Opening may only fill in a missing key.
  prefs().SetInt("room_3", 2);
  prefs().SetInt("c2-6", 5);
  PlayCannonLevel(2, 20, 9);
  PlayCannonLevel(2, 5, 9);
  EXPECT_EQ(prefs().GetInt("room_3"), 2);
  EXPECT_EQ(prefs().GetInt("c2-6"), 5);
}

TEST_F(Progress, EliminatorLevelsScoreCollectedBombsWithTheTuningCoefficient) {
  PlayEliminatorLevel(4, 20);
  // 20 collected meets 5 + 5 + 5 + 5 exactly, so the medal state is stored as 5.
  EXPECT_EQ(prefs().GetInt("e4"), 5);
  EXPECT_EQ(level->earnedLevelState, LevelState::PASSED_4);
  EXPECT_EQ(prefs().GetInt("e5"), 1);
  EXPECT_EQ(prefs().GetInt("COLLECTED_ELIMINATOR_BOMBS_KEY"), 20);
  EXPECT_EQ(prefs().GetInt("levelEliminTime_4"), 30);

  // The factor is read once a play: the next level reads the new one.
  Constants::ELIMINATOR_BOMBS_KOEFF = 2;
  // The running level has already taken the old factor, so a new one is needed to see the change.
  level = MakeRunningLevel();
  PlayEliminatorLevel(6, 20);
  EXPECT_EQ(level->bombs1Sculls, 10) << "the thresholds are multiplied in place";
  // The doubled thresholds add up to 20, 30 and 40, so 20 bombs reach just the first step:
  // PASSED_2, stored as 3. The 40 of the next play reach the medal.
  EXPECT_EQ(prefs().GetInt("e6"), 3) << "20 of doubled thresholds is two skulls";
  PlayEliminatorLevel(6, 40);
  EXPECT_EQ(prefs().GetInt("e6"), 5);
  // The total takes in each pass, improved or not: 20 + 20 + 40 = 80.
  EXPECT_EQ(prefs().GetInt("COLLECTED_ELIMINATOR_BOMBS_KEY"), 80);
}

TEST_F(Progress, AWorseEliminatorReplayStillReportsWhatWasEarned) {
  PlayEliminatorLevel(2, 20);
  PlayEliminatorLevel(2, 9);
  EXPECT_EQ(prefs().GetInt("e2"), 5);
  // 9 is below the first sum of 10. The level reports what this play earned, while the stored key
  // keeps the best one.
  EXPECT_EQ(level->earnedLevelState, LevelState::PASSED_1);
  EXPECT_FALSE(manager().resultWasImproved);
}

TEST_F(Progress, TheLastEliminatorLevelOpensE61AndLeadsToTheComingSoonNotice) {
  PlayEliminatorLevel(60, 15);
  // The key for level 61 is written like that of any next level, but starting it does not follow:
  // the current level stays at 60 and the selector is loaded with its notice.
  EXPECT_EQ(prefs().GetInt("e61"), 1);
  manager().StartNextEliminatorLevel();
  EXPECT_TRUE(eng::Log::Contains("Next eliminstor level"));
  EXPECT_TRUE(game::EliminatorSelectorStatics::needToOpenNewLevelsComingSoon);
  EXPECT_EQ(Root()->loadingScreenController->tempSceneName, "_levelsEliminatorSelector");
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 60);
}

TEST_F(Progress, TheNextEliminatorLevelIsStoredAndStarted) {
  // A build that ships E8.
  testing_support::TempDir dir;
  // The next scene is looked for in the content, so the test swaps in one that is sure to have E8.
  engine().resources().SetRoot(MakeContent(dir, {{"scenes/E8.json", SceneJson("E8")}}));
  prefs().SetInt("currentLevelEliminatorKey", 7);
  manager().StartNextEliminatorLevel();
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 8);
  EXPECT_EQ(game::SceneRelayController::sceneToLoadAfter, "E8");
  EXPECT_EQ(Root()->loadingScreenController->tempSceneName, "E8");
}

TEST_F(Progress, AnEliminatorLevelThatIsNotInTheBuildLeadsToTheComingSoonNotice) {
  // A build that ships E8 but not E9: the game's own content ships E9, so a copy without it.
  testing_support::TempDir dir;
  std::filesystem::path content = MakeContent(dir, {{"scenes/E8.json", SceneJson("E8")}});
  std::filesystem::remove(content / "scenes" / "E9.json");
  engine().resources().SetRoot(content);
  prefs().SetInt("currentLevelEliminatorKey", 8);
  manager().StartNextEliminatorLevel();
  EXPECT_TRUE(game::EliminatorSelectorStatics::needToOpenNewLevelsComingSoon);
  EXPECT_EQ(Root()->loadingScreenController->tempSceneName, "_levelsEliminatorSelector");
  // The number is stored only when the next level can be started, so the player stays on 8 and not
  // on a level without a scene.
  EXPECT_EQ(prefs().GetInt("currentLevelEliminatorKey"), 8);
}

TEST_F(Progress, TheNextLevelOfARoomOrAfterLevel20TheBossFilm) {
  prefs().SetInt("currentRoom", 3);
  prefs().SetInt("currentLevelKey", 19);
  manager().StartNextLevel();
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 20);
  EXPECT_EQ(Root()->loadingScreenController->tempSceneName, "3-20");
  EXPECT_EQ(game::SceneRelayController::sceneToLoadAfter, "3-20");

  manager().StartNextLevel();
  // There is no level 21: the key stays at 20, and the flags below tell the film and the room
  // selector where the player comes from.
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 20);
  EXPECT_EQ(Root()->loadingScreenController->tempSceneName, "_videoBoss");
  EXPECT_TRUE(game::RoomSelectorStatics::needShiftToNextRoom);
  EXPECT_FALSE(game::RoomSelectorStatics::openingRoomSelectorFromMenu);
  EXPECT_TRUE(game::VideoBossStatics::fromLevel);
  EXPECT_EQ(game::VideoBossStatics::currentBoss, 3);
  EXPECT_TRUE(Root()->dontStartMusicWhenValidation);
}

TEST_F(Progress, TheSecondStartMarkIsSetByALevelPassOnlyAfterASecondStart) {
  PlayCannonLevel(1, 1, 3);
  EXPECT_FALSE(prefs().HasKey("LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY"));
  // The same level is passed twice with just this key changed in between, so the mark can only
  // come from it.
  prefs().SetInt("GAME_WAS_STARTED_SECOND_TIME_KEY", 1);
  PlayCannonLevel(1, 1, 3);
  EXPECT_EQ(prefs().GetInt("LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY"), 1);
}

TEST_F(Progress, WithoutARunningLevelNothingIsStored) {
  // LevelPassed now has no level to take a result from. c1-1 keeps the 1 of the first start and
  // c1-2 is not opened.
  game::LevelControllerBase::levelController.Reset();
  prefs().SetInt("currentLevelKey", 1);
  manager().LevelPassed();
  EXPECT_EQ(prefs().GetInt("c1-1"), 1);
  EXPECT_FALSE(prefs().HasKey("c1-2"));
}

TEST_F(Progress, SkullsAreSummedUpToTheFirstMissingLevelKey) {
  // c1-1 is already there with state 1, which is open but not passed and earns no skull.
  EXPECT_EQ(game::Utils::HowMuchScullsEarned(), 0) << "fresh progress";
  for (int l = 1; l <= 20; ++l) prefs().SetInt(game::Utils::LevelKey(1, l), 1 + l % 5);  // 2,3,4,5,1,...
  prefs().SetInt("c2-1", 5);
  prefs().SetInt("c2-3", 5);  // behind the missing c2-2: not counted
  int room1 = 0;
  for (int l = 1; l <= 20; ++l) room1 += game::SkullsOf(1 + l % 5);
  // The 3 is c2-1 with state 5. Counting stops at the missing c2-2, so c2-3 adds nothing although
  // it has the same state.
  EXPECT_EQ(game::Utils::HowMuchScullsEarned(), room1 + 3);
  EXPECT_TRUE(eng::Log::Contains("Total sculls earned: " + std::to_string(room1 + 3)));
}

TEST_F(Progress, ARoomsStateNeedsAll20LevelsAtLeastThere) {
  for (int l = 1; l <= 19; ++l) prefs().SetInt(game::Utils::LevelKey(2, l), 5);
  EXPECT_FALSE(game::Utils::CheckStateLevelsOfRoom("2", LevelState::PASSED_3)) << "level 20 missing";
  // State 4 is PASSED_3, enough for the first check below. PASSED_4 is 5, so this one level makes
  // the second check fail.
  prefs().SetInt("c2-20", 4);
  EXPECT_TRUE(game::Utils::CheckStateLevelsOfRoom("2", LevelState::PASSED_3));
  EXPECT_FALSE(game::Utils::CheckStateLevelsOfRoom("2", LevelState::PASSED_4));
}

TEST_F(Progress, EliminatorMedalsAreCountedUpToTheFirstMissingKey) {
  prefs().SetInt("e1", 5);
  prefs().SetInt("e2", 4);
  prefs().SetInt("e3", 5);
  // Only state 5 is a medal, so e1 and e3 count and e2 does not. e4 is missing, which ends the
  // count before e5 and leaves 2.
  prefs().SetInt("e5", 5);
  EXPECT_TRUE(game::Utils::CheckIfMedalForLevelsCollected(2));
  EXPECT_FALSE(game::Utils::CheckIfMedalForLevelsCollected(3));
}

TEST_F(Progress, ReadingALevelNeverShownGivesClosedAndStoresNothing) {
  EXPECT_EQ(prefs().GetInt("c3-7"), static_cast<int>(LevelState::CLOSED));
  // GetInt alone cannot tell a missing key from one stored as closed, so HasKey has to show that
  // the read wrote nothing.
  EXPECT_FALSE(prefs().HasKey("c3-7"));
}

// The win on a store on disk, as the game keeps it.
class ProgressOnDisk : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    gameService->signInResult = platform::SignInResult::Failure;
    // The store is swapped before the start, so the keys that the first scene writes go to the
    // file too.
    engine().SetPrefs(eng::SqlitePreferencesStore::Open(file));
    StartFromFirstScene();
    Frames(2);
    level = MakeRunningLevel();
  }
  // Members are initialised in the order they are declared, and file is built from dir, so dir has
  // to stay first.
  testing_support::TempDir dir;
  std::filesystem::path file = dir.path() / "prefs.sqlite";
  TestLevel* level = nullptr;
};

TEST_F(ProgressOnDisk, AKillRightAfterTheWinStillFindsTheResultInTheSaveDictionary) {
  // The child gets a copy of the whole running game and plays the win. Its memory is separate, so
  // the parent can learn of the result only through the file.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prefs().SetInt("currentRoom", 1);
    prefs().SetInt("currentLevelKey", 7);
    level->bombs2Sculls = 8;
    level->bombs3Sculls = 6;
    level->bombsMedal = 4;
    level->_shotedBombs = 3;
    manager().LevelPassed();
    // Killed before anything else of the win (its panel, its cloud step) can save again.
    raise(SIGKILL);
    // Reached only if the signal did not end the child. The parent would then see a normal exit,
    // and WIFSIGNALED would fail the test.
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // A second store is opened on the file because the parent's own one was loaded before the win.
  auto disk = eng::SqlitePreferencesStore::Open(file);
  EXPECT_EQ(disk->GetInt("c1-7"), 5);
  std::string text = disk->GetString("ICLOUD_SAVES_KEY");
  // 3 shots earn the medal state 5 for level 7, and level 8 is opened with 1. Both have to be in
  // the dictionary text as well, since that is what a later synchronisation sends.
  EXPECT_NE(text.find("c1-7#5$"), std::string::npos) << text;
  EXPECT_NE(text.find("c1-8#1$"), std::string::npos) << text;
}

}  // namespace
}  // namespace game_testing
