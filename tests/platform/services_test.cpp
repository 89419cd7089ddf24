/*
 * Checks the registry that hands out the game's services, and the scripted game service whose
 * answers a test sets in advance. The registry is shared by the whole process, so the fixture
 * empties it after each test. Answers arrive with engine frames, so the tests make a request, run
 * frames and then look at what the callback stored.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include "platform/local_game_service.h"
#include "platform/scripted_game_service.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;

class ServicesTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    // Comes before the base class destroys the engine, so the services are let go while it still
    // exists.
    Services::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(ServicesTest, WithoutAnInstalledServiceNobodySignsIn) {
  EXPECT_FALSE(Services::hasGameService());
  GameService& s = Services::gameService();
  s.Configure({});
  std::optional<SignInResult> r;
  s.SignIn([&](SignInResult x) { r = x; });
  Frames(1);
  EXPECT_EQ(r, SignInResult::Failure);
  EXPECT_FALSE(s.IsSignedIn());
}

TEST_F(ServicesTest, ResetDropsAnswersOnTheirWay) {
  auto* scripted = new ScriptedGameService();
  // Ownership passes to the registry here, so the raw pointer must not be used after the reset.
  Services::SetGameService(std::unique_ptr<GameService>(scripted));
  bool answered = false;
  Services::gameService().SignIn([&](SignInResult) { answered = true; });
  Services::Reset();
  Frames(2);
  EXPECT_FALSE(answered);
}

TEST_F(ServicesTest, OtherPartsKeepTheirServicesByType) {
  struct Clock {
    int now = 5;
  };
  EXPECT_EQ(Services::Find<Clock>(), nullptr);
  Services::Set(std::make_unique<Clock>());
  ASSERT_NE(Services::Find<Clock>(), nullptr);
  EXPECT_EQ(Services::Find<Clock>()->now, 5);
  Services::Reset();
  EXPECT_EQ(Services::Find<Clock>(), nullptr);
}

TEST_F(ServicesTest, TheScriptedServiceAnswersAsScripted) {
  ScriptedGameService s;
  s.signInQueue = {SignInResult::Cancelled, SignInResult::Success};
  std::vector<SignInResult> got;
  s.SignIn([&](SignInResult r) { got.push_back(r); });
  s.SignIn([&](SignInResult r) { got.push_back(r); });
  EXPECT_TRUE(got.empty());
  Frames(1);
  // Both requests are answered in the same frame, in the order of the queue.
  EXPECT_EQ(got, (std::vector<SignInResult>{SignInResult::Cancelled, SignInResult::Success}));
  EXPECT_TRUE(s.signedIn);
  s.savedGames["qbxsave"] = "c1-1#3$";
  std::string read;
  s.OpenSavedGame("qbxsave", DataSource::CacheOrNetwork, ConflictResolution::KeepOriginal,
                  [&](bool ok, const SavedGameMetadata& m) {
                    ASSERT_TRUE(ok);
                    s.ReadSavedGame(m, [&](bool, const std::vector<uint8_t>& d) { read.assign(d.begin(), d.end()); });
                  });
  // The first frame answers the open, whose callback asks for the read; the second answers the
  // read.
  Frames(2);
  EXPECT_EQ(read, "c1-1#3$");
}

}  // namespace
