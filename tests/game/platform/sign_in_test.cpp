// When the game signs in, what a sign-in sets off, the achievements button, and the platform
// hooks the desktop does not have.
#include "game/core/core_fixture.h"
#include "game/ui/achievements_panel.h"

namespace game_testing {
namespace {

using game::Constants;
using game::GameManager;
using game::InitGame;
using platform::SignInResult;

// Copies a store entry by entry into one that lives in memory. An entry that is not an int32_t has
// to be a string, as std::get throws on another type. The closing Save leaves the copy without
// unsaved changes, like a store just read from disk.
std::unique_ptr<eng::MemoryPreferencesStore> CopyOf(const eng::PreferencesStore& store) {
  auto copy = std::make_unique<eng::MemoryPreferencesStore>();
  for (const auto& [k, v] : store.entries()) {
    if (auto* i = std::get_if<int32_t>(&v)) copy->SetInt(k, *i);
    else copy->SetString(k, std::get<std::string>(v));
  }
  copy->Save();
  return copy;
}

// A test plays one or more starts of the game with a chosen sign-in answer and compares the number
// of sign-ins asked for with the keys that the start before left behind.
class SignIn : public GameTest {
 protected:
  // Runs a start with the sign-in answering `result`; returns how many sign-ins it asked for.
  int Start(SignInResult result) {
    gameService->signInResult = result;
    StartFromFirstScene();
    Frames(6);
    return gameService->signInRequests;
  }
  // A new process on the same store.
  int Restart(SignInResult result) {
    // The preferences belong to the engine, so they are copied before it goes away.
    auto disk = CopyOf(prefs());
    engine_.reset();
    ResetGameSingletons();
    // SetUp also brings a new game service, so the count that Start returns covers the new start
    // alone.
    GameTest::SetUp();
    // The old keys must be in place before the first scene runs, because that is when the game
    // decides whether to sign in.
    engine().SetPrefs(std::move(disk));
    return Start(result);
  }
};

TEST_F(SignIn, TheFirstStartTriesOnceAndASuccessSignsInAgainNextTime) {
  EXPECT_EQ(Start(SignInResult::Success), 1);
  EXPECT_TRUE(eng::Log::Contains("login to google play"));
  EXPECT_EQ(prefs().GetInt("WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY2"), 1);
  EXPECT_EQ(prefs().GetInt("SHOULD_TO_LOGIN_IN_SOCIAL_KEY"), 1);
  EXPECT_TRUE(eng::Log::Contains("synced in gp synced "));
  EXPECT_EQ(gameService->opens.size(), 1u) << "a successful sign-in always synchronises";

  // The second start signs in because the first one left SHOULD_TO_LOGIN_IN_SOCIAL_KEY at 1.
  EXPECT_EQ(Restart(SignInResult::Success), 1);
  EXPECT_TRUE(eng::Log::Contains("has key WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY and this is first start of the game"));
  EXPECT_TRUE(eng::Log::Contains("login to google play (not first start of the game)"));
}

TEST_F(SignIn, AFailedOrCancelledFirstSignInIsNotRetriedAtLaterStarts) {
  for (SignInResult first : {SignInResult::Failure, SignInResult::Cancelled}) {
    TearDown();
    SetUp();
    EXPECT_EQ(Start(first), 1);
    EXPECT_FALSE(prefs().HasKey("SHOULD_TO_LOGIN_IN_SOCIAL_KEY"));
    EXPECT_TRUE(gameService->opens.empty());
    // The service would now say yes, yet it is not asked: the tried key is there and the should
    // key is not.
    EXPECT_EQ(Restart(SignInResult::Success), 0);
    EXPECT_TRUE(eng::Log::Contains("has key WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY and no key SHOULD_TO_LOGIN_IN_SOCIAL_KEY"));
  }
}

TEST_F(SignIn, ALaterStartWithTheKeyAtZeroDoesNotSignIn) {
  Start(SignInResult::Success);
  // The key exists here, so this covers its value, not its absence: 0 has the same effect as no
  // key.
  prefs().SetInt("SHOULD_TO_LOGIN_IN_SOCIAL_KEY", 0);
  EXPECT_EQ(Restart(SignInResult::Success), 0);
}

TEST_F(SignIn, TheAchievementsButtonShowsTheScreenWhenSignedIn) {
  Start(SignInResult::Success);
  GameManager::Instance().ShowAchievements();
  EXPECT_EQ(gameService->achievementsShown, 1);
  EXPECT_EQ(gameService->signInRequests, 1) << "no sign-in when already signed in";
}

TEST_F(SignIn, ACancelledSignInFromTheAchievementsButtonShowsNothingAndChangesNoKey) {
  Start(SignInResult::Failure);
  // auto makes a copy of the entries, so later writes to the store cannot change what is compared.
  auto before = prefs().entries();
  gameService->signInResult = SignInResult::Cancelled;
  GameManager::Instance().ShowAchievements();
  Frames(3);
  // One request is the failed one of the start, the other comes from the button.
  EXPECT_EQ(gameService->signInRequests, 2);
  EXPECT_EQ(gameService->achievementsShown, 0);
  EXPECT_FALSE(game::AchievementsPanel::Instance);
  EXPECT_EQ(prefs().entries(), before);
}

TEST_F(SignIn, ASignInFromTheAchievementsButtonSyncsChecksAndShows) {
  Start(SignInResult::Failure);
  prefs().SetInt("ERROR_404_KEY", 1);  // an earned achievement waiting for a signed-in player
  gameService->signInResult = SignInResult::Success;
  GameManager::Instance().ShowAchievements();
  Frames(1);
  EXPECT_EQ(prefs().GetInt("SHOULD_TO_LOGIN_IN_SOCIAL_KEY"), 1);
  // One successful sign-in sets off three things: a synchronisation, a report of the earned
  // achievement, and the screen the player asked for.
  EXPECT_EQ(gameService->opens.size(), 1u);
  EXPECT_EQ(gameService->reports.size(), 1u);
  EXPECT_EQ(gameService->achievementsShown, 1);
}

TEST_F(SignIn, ThePlatformHooksOfADesktop) {
  Start(SignInResult::Failure);
  EXPECT_FALSE(InitGame::CanShowNativeRatingWindow());
  EXPECT_FALSE(GameManager::Instance().canShowNativeRating);
  auto before = prefs().entries();
  // The hooks can be called on a desktop as well, and the store has to look the same afterwards as
  // before.
  InitGame::ShowRatingIosPopup();
  InitGame::RegisterLocalNotifications();
  InitGame::CancelAllLocalNotify();
  InitGame::SetShceduledNotify("Title", "Text", 3600);
  EXPECT_EQ(prefs().entries(), before) << "they only read the start count";
  EXPECT_TRUE(gameService->configuredWithSavedGames);
}

}  // namespace
}  // namespace game_testing
