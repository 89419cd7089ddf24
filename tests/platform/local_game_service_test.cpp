/*
 * Drives the local game service through its callback interface against real files in a temporary
 * folder, and checks both the answers and what is left on disk. The fixture's helpers turn a
 * delayed answer into a return value: they issue the request, run one engine frame and hand back
 * what the callback stored. Most tests go through Make, then SignIn, then Open, because saved game
 * requests are refused while nobody is signed in. A second service built on the same folder sees
 * what a restarted game would see, and some refusals are also checked through the engine's
 * in-memory log.
 */
#include "platform/local_game_service.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "platform/atomic_file.h"
#include "platform/saved_game_folder.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempDir;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

class LocalGameServiceTest : public testing_support::EngineTest {
 protected:
  std::unique_ptr<LocalGameService> Make(const std::string& settingsJson = "") {
    // An empty string writes nothing and leaves any settings file from an earlier call in place.
    // The file is written before the service is constructed, so it is there whichever step reads
    // it.
    if (!settingsJson.empty()) dir.Write("game-service.json", settingsJson);
    auto s = std::make_unique<LocalGameService>(dir.path());
    s->Configure({});
    return s;
  }
  SignInResult SignIn(LocalGameService& s) {
    std::optional<SignInResult> r;
    s.SignIn([&](SignInResult x) { r = x; });
    // Tests whether the optional holds a value, not which one: a callback that ran inside the call
    // would fail here even with a Failure answer.
    EXPECT_FALSE(r) << "answered inside the call";
    Frames(1);
    EXPECT_TRUE(r) << "no answer a frame later";
    return r.value_or(SignInResult::Failure);
  }
  std::optional<SavedGameMetadata> Open(LocalGameService& s, const std::string& name) {
    std::optional<SavedGameMetadata> meta;
    bool answered = false;
    // The callback writes to locals of this helper, so the answer must come within the one frame
    // run below. The separate flag tells a refused open, which returns an empty optional, from an
    // answer that never came.
    s.OpenSavedGame(name, DataSource::CacheOrNetwork, ConflictResolution::KeepOriginal,
                    [&](bool ok, const SavedGameMetadata& m) {
                      answered = true;
                      if (ok) meta = m;
                    });
    Frames(1);
    EXPECT_TRUE(answered);
    return meta;
  }
  // An empty optional means the read failed, while an empty string means it succeeded on a saved
  // game without data. The tests rely on that difference.
  std::optional<std::string> Read(LocalGameService& s, const SavedGameMetadata& m) {
    std::optional<std::string> text;
    s.ReadSavedGame(m, [&](bool ok, const std::vector<uint8_t>& d) {
      if (ok) text = Text(d);
    });
    Frames(1);
    return text;
  }
  // Returns false both for a refused commit and for one that was never answered. The metadata
  // handed to the callback is dropped, so a caller that wants to commit again has to open again.
  bool Commit(LocalGameService& s, const SavedGameMetadata& m, const std::string& text) {
    bool result = false;
    s.CommitSavedGame(m, "Saved game at now", Bytes(text), [&](bool ok, const SavedGameMetadata&) { result = ok; });
    Frames(1);
    return result;
  }
  // Belongs to the fixture, so it is removed only after the services that a test body holds as
  // locals are gone.
  TempDir dir;
};

TEST_F(LocalGameServiceTest, SignInAnswersAsTheSettingsFileSays) {
  struct Case {
    const char* settings;
    SignInResult expected;
  } cases[] = {
      {"", SignInResult::Success},
      {R"({"signIn": "succeed"})", SignInResult::Success},
      {R"({"signIn": "fail"})", SignInResult::Failure},
      {R"({"signIn": "cancel"})", SignInResult::Cancelled},
  };
  for (const auto& c : cases) {
    // Make writes nothing for the empty case, so a file left by another case would decide its
    // answer. Removing it first keeps the cases independent of their order; removing a missing
    // file is no error.
    fs::remove(dir.path() / "game-service.json");
    auto s = Make(c.settings);
    EXPECT_EQ(SignIn(*s), c.expected) << c.settings;
    EXPECT_EQ(s->IsSignedIn(), c.expected == SignInResult::Success) << c.settings;
  }
}

TEST_F(LocalGameServiceTest, NobodySignsInToAnUnconfiguredOrOfflineService) {
  LocalGameService unconfigured(dir.path());
  EXPECT_EQ(SignIn(unconfigured), SignInResult::Failure);
  // The braces matter: with round brackets this line would declare a function instead of an
  // object. The empty path is what makes this service offline, even though it is configured next.
  LocalGameService offline{fs::path()};
  offline.Configure({});
  EXPECT_FALSE(offline.HasLocalPlayer());
  EXPECT_EQ(SignIn(offline), SignInResult::Failure);
  EXPECT_FALSE(Open(offline, "qbxsave"));
}

TEST_F(LocalGameServiceTest, TheFirstSignInMakesTheProfileAndLaterOnesKeepIt) {
  std::string id;
  {
    auto s = Make();
    EXPECT_TRUE(s->playerId().empty());
    ASSERT_EQ(SignIn(*s), SignInResult::Success);
    id = s->playerId();
    EXPECT_EQ(id.size(), 36u);
  }
  EXPECT_TRUE(fs::exists(dir.path() / "game-service" / "profile.json"));
  // The first service ended with its block, so the second one has to find the player id in the
  // folder.
  auto again = Make();
  ASSERT_EQ(SignIn(*again), SignInResult::Success);
  EXPECT_EQ(again->playerId(), id);
}

TEST_F(LocalGameServiceTest, ADamagedProfileIsKeptAsideAndANewOneMade) {
  dir.Write("game-service/profile.json", "{ not json");
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  EXPECT_FALSE(s->playerId().empty());
  bool aside = false;
  // Directory order is unspecified, so the loop gathers a match from any entry. Searching
  // backwards from position 0 can only match at the start of the name, which makes it a prefix
  // test.
  for (auto& e : fs::directory_iterator(dir.path() / "game-service"))
    aside |= e.path().filename().string().rfind("profile.json.damaged-", 0) == 0;
  EXPECT_TRUE(aside);
}

TEST_F(LocalGameServiceTest, AchievementsAreConfirmedAFrameLaterAndKept) {
  {
    auto s = Make();
    std::optional<bool> signedOutAnswer;
    s->ReportAchievement("ACH_A", 100, [&](bool ok) { signedOutAnswer = ok; });
    Frames(1);
    // Comparing the optional with false passes only if the callback ran and said false; an
    // optional left empty is not equal to false.
    EXPECT_EQ(signedOutAnswer, false) << "a report while signed out must fail";

    ASSERT_EQ(SignIn(*s), SignInResult::Success);
    std::optional<bool> ok;
    s->ReportAchievement("ACH_A", 100, [&](bool r) { ok = r; });
    // Here the optional itself is tested: no answer may have come yet, and the achievement must
    // not count as unlocked before the answer does.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(s->IsAchievementUnlocked("ACH_A"));
    Frames(1);
    EXPECT_EQ(ok, true);
    EXPECT_TRUE(s->IsAchievementUnlocked("ACH_A"));
    // A progress of 40 is reported but does not unlock, unlike the 100 above. The null callback
    // shows that a report needs no listener.
    s->ReportAchievement("ACH_B", 40, nullptr);
    Frames(1);
    EXPECT_FALSE(s->IsAchievementUnlocked("ACH_B"));
  }
  auto again = Make();
  EXPECT_FALSE(again->IsAchievementUnlocked("ACH_A")) << "nobody is signed in yet";
  ASSERT_EQ(SignIn(*again), SignInResult::Success);
  EXPECT_TRUE(again->IsAchievementUnlocked("ACH_A"));
}

TEST_F(LocalGameServiceTest, ASavedGameIsCommittedAndReadBack) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  auto first = Open(*s, "qbxsave");
  ASSERT_TRUE(first);
  // Opening a name that has no file succeeds with revision 0; the first commit then makes it 1, as
  // the second open shows.
  EXPECT_EQ(first->revision, 0u);
  EXPECT_EQ(Read(*s, *first), "") << "a saved game that holds nothing yet reads empty";
  ASSERT_TRUE(Commit(*s, *first, "c1-1#4$"));
  EXPECT_TRUE(fs::exists(dir.path() / "cloud" / "qbxsave.tcsave"));

  auto second = Open(*s, "qbxsave");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->revision, 1u);
  EXPECT_EQ(second->description, "Saved game at now");
  EXPECT_EQ(Read(*s, *second), "c1-1#4$");
}

TEST_F(LocalGameServiceTest, ACommitNeedsAnOpenAndClosesIt) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  // The right name and a set isOpen flag are not enough for a commit, because the metadata has to
  // come from an open that the service answered.
  SavedGameMetadata made;
  made.name = "qbxsave";
  made.isOpen = true;
  EXPECT_FALSE(Commit(*s, made, "x#1$")) << "metadata that no open handed out";
  auto m = Open(*s, "qbxsave");
  ASSERT_TRUE(m);
  EXPECT_TRUE(Commit(*s, *m, "c1-1#2$"));
  EXPECT_FALSE(Commit(*s, *m, "c1-1#3$")) << "a commit closes the saved game";
  EXPECT_FALSE(Read(*s, *m));
}

TEST_F(LocalGameServiceTest, SavedGameRequestsFailWhenSignedOut) {
  auto s = Make();
  EXPECT_FALSE(Open(*s, "qbxsave"));
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  auto m = Open(*s, "qbxsave");
  ASSERT_TRUE(m);
  // Signing out with the saved game still open makes the metadata from that open useless for both
  // reading and committing.
  s->SignOut();
  EXPECT_FALSE(Read(*s, *m));
  EXPECT_FALSE(Commit(*s, *m, "c1-1#2$"));
}

TEST_F(LocalGameServiceTest, NamesThatCouldBecomePathsAreRefused) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  // Covers the empty name, parent steps, separators, an absolute path, a leading dot or hyphen, a
  // space, a line break, a dot inside the name and letters outside ASCII. Validator and service
  // are both asked, so that Open cannot skip the check.
  for (const char* bad : {"", "../escape", "a/b", "/etc/passwd", ".hidden", "-rf", "two words", "name\n",
                          "qbxsave.tcsave", "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_FALSE(IsValidSavedGameName(bad)) << bad;
    EXPECT_FALSE(Open(*s, bad)) << bad;
  }
  // The length limit is tested on both sides: 64 characters pass and 65 do not.
  EXPECT_FALSE(IsValidSavedGameName(std::string(65, 'a')));
  EXPECT_TRUE(IsValidSavedGameName(std::string(64, 'a')));
  EXPECT_TRUE(IsValidSavedGameName("qbx_save-2"));
  // Nothing was made outside the cloud folder.
  EXPECT_FALSE(fs::exists(dir.path() / "escape.tcsave"));
}

TEST_F(LocalGameServiceTest, ConflictCopiesOfSyncToolsAreIgnoredAndTheOriginalKept) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  SavedGameFolder folder(dir.path() / "cloud");
  // Written straight to the folder so that the original starts at revision 3 without three
  // commits.
  ASSERT_TRUE(folder.Write("qbxsave", {3, 0, "original", Bytes("c1-1#2$")}, nullptr));
  const char* copies[] = {"qbxsave (Jane's conflicted copy 2024-06-10).tcsave",
                          "qbxsave.sync-conflict-20240610-081320-ABCDEFG.tcsave", "qbxsave (1).tcsave",
                          "qbxsave-Conflict-laptop.tcsave"};
  // The copies claim revision 9 against the original's 3, so choosing the highest revision among
  // them would show up in the checks below.
  for (const char* c : copies) dir.Write(std::string("cloud/") + c, "TCSAVE 1\nrevision: 9\n");
  // Shares the prefix but is a different, validly named saved game, so it must not be logged as a
  // conflict copy.
  dir.Write("cloud/qbxsave2.tcsave", "another saved game");

  auto m = Open(*s, "qbxsave");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->revision, 3u);
  EXPECT_EQ(Read(*s, *m), "c1-1#2$");
  for (const char* c : copies)
    EXPECT_TRUE(eng::Log::Contains(std::string("ignoring conflict copy ") + c)) << c;
  EXPECT_FALSE(eng::Log::Contains("conflict copy qbxsave2.tcsave"));
}

TEST_F(LocalGameServiceTest, ADamagedSavedGameIsMovedAsideAndReadsEmpty) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  // The header promises 99 bytes but only the five of "short" follow, so the file does not decode.
  dir.Write("cloud/qbxsave.tcsave", "TCSAVE 1\nrevision: 2\nmodified: 0\ndescription: x\nsize: 99\n\nshort");
  auto m = Open(*s, "qbxsave");
  ASSERT_TRUE(m);
  EXPECT_EQ(Read(*s, *m), "");
  EXPECT_FALSE(fs::exists(dir.path() / "cloud" / "qbxsave.tcsave"));
  EXPECT_TRUE(eng::Log::Contains("saved game damaged"));
  // The open that found the damage still counts as an open, so the game can save again at once
  // under the same name.
  ASSERT_TRUE(Commit(*s, *m, "c1-1#3$"));
  auto again = Open(*s, "qbxsave");
  ASSERT_TRUE(again);
  EXPECT_EQ(Read(*s, *again), "c1-1#3$");
}

TEST_F(LocalGameServiceTest, AFifoOrADeviceLinkAsTheSavedGameIsRefusedWithOneLogLine) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  fs::path file = dir.path() / "cloud" / "qbxsave.tcsave";
  fs::create_directories(file.parent_path());
  // Opening a FIFO to read can block until a writer appears, and /dev/zero never ends, so
  // following either could hang the game.
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
  };
  for (const auto& [name, plant] : plants) {
    SCOPED_TRACE(name);
    fs::remove(file);
    plant();
    // Drops the lines of the previous case, so that the count below covers this open alone.
    eng::Log::ClearMemory();
    EXPECT_FALSE(Open(*s, "qbxsave"));
    size_t lines = 0;
    for (const auto& l : eng::Log::Lines())
      if (l.level >= eng::LogLevel::Warn) ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(eng::Log::Contains("saved game open failed: " + file.string()));
    // Looks at the entry itself without following it, so a link counts as present whatever it
    // points to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "what the player put there stays";
  }
}

TEST_F(LocalGameServiceTest, DeleteRemovesTheSavedGame) {
  auto s = Make();
  ASSERT_EQ(SignIn(*s), SignInResult::Success);
  auto m = Open(*s, "qbxsave");
  ASSERT_TRUE(m);
  ASSERT_TRUE(Commit(*s, *m, "c1-1#2$"));
  // The commit closed the first metadata, so the delete is given one from a fresh open.
  auto opened = Open(*s, "qbxsave");
  ASSERT_TRUE(opened);
  std::optional<bool> deleted;
  s->DeleteSavedGame(*opened, [&](bool ok) { deleted = ok; });
  Frames(1);
  EXPECT_EQ(deleted, true);
  EXPECT_FALSE(fs::exists(dir.path() / "cloud" / "qbxsave.tcsave"));
}

TEST_F(LocalGameServiceTest, TheCloudFolderComesFromTheSettings) {
  TempDir shared;
  struct Case {
    std::string json;
    fs::path expected;
  } cases[] = {
      {"", dir.path() / "cloud"},
      {R"({"cloudDir": ")" + shared.path().string() + R"("})", shared.path()},
      {R"({"cloudDir": "synced/saves"})", dir.path() / "synced/saves"},
      {R"({"cloudDir": 7})", dir.path() / "cloud"},
      {"[1, 2", dir.path() / "cloud"},
  };
  // An absolute folder is taken as it is and a relative one is joined to the data folder. A value
  // of the wrong type, such as 7, and text that is not JSON both fall back to "cloud" in the data
  // folder.
  for (const auto& c : cases) {
    fs::remove(dir.path() / "game-service.json");
    if (!c.json.empty()) dir.Write("game-service.json", c.json);
    EXPECT_EQ(ReadLocalGameServiceSettings(dir.path()).cloudDir, c.expected) << c.json;
  }
  const char* home = std::getenv("HOME");
  // The tilde case needs HOME: with /home/u the expected folder is /home/u/Sync/tumbo. Without the
  // variable the case is skipped.
  if (home) {
    dir.Write("game-service.json", R"({"cloudDir": "~/Sync/tumbo"})");
    EXPECT_EQ(ReadLocalGameServiceSettings(dir.path()).cloudDir, fs::path(home) / "Sync/tumbo");
  }
  dir.Write("game-service.json", R"({"signIn": "sometimes", "colour": "red"})");
  eng::Log::ClearMemory();
  EXPECT_EQ(ReadLocalGameServiceSettings(dir.path()).signIn, SignInBehaviour::Succeed);
  EXPECT_TRUE(eng::Log::Contains("\"signIn\" must be"));
  EXPECT_TRUE(eng::Log::Contains("unknown setting \"colour\""));
}

TEST_F(LocalGameServiceTest, TwoDataFoldersShareOneCloudFolder) {
  TempDir other, shared;
  std::string settings = R"({"cloudDir": ")" + shared.path().string() + R"("})";
  dir.Write("game-service.json", settings);
  other.Write("game-service.json", settings);
  // The profile lives in each data folder, so the player ids differ, while the saved game follows
  // the cloud folder that both settings name.
  LocalGameService a(dir.path()), b(other.path());
  a.Configure({});
  b.Configure({});
  ASSERT_EQ(SignIn(a), SignInResult::Success);
  ASSERT_EQ(SignIn(b), SignInResult::Success);
  EXPECT_NE(a.playerId(), b.playerId());
  auto m = Open(a, "qbxsave");
  ASSERT_TRUE(m);
  ASSERT_TRUE(Commit(a, *m, "room_2#1$"));
  auto seen = Open(b, "qbxsave");
  ASSERT_TRUE(seen);
  EXPECT_EQ(Read(b, *seen), "room_2#1$");
}

}  // namespace
