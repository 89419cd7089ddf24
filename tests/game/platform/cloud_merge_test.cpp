// The merge of a cloud text into the store, without the platform: which pieces are taken, which
// value wins, and what is sent back.
#include "game/progress/cloud_merge.h"

#include <gtest/gtest.h>

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "game/progress/cloud_keys.h"

namespace {

using namespace game;

// Feeds cloud texts, written as key#value$ pieces, through reading, merging and comparing with an
// in-memory store. ReadCloudText drops pieces whose key or value is not allowed,
// TakeHigherCloudValues raises progress, and TakeCloudSetting then copies a setting even when that
// lowers it. The store and the dictionary change together and must start out equal, because the
// encoded dictionary is the text sent back to the cloud.
struct MergeCase {
  const char* what;
  const char* local;  // the store and the dictionary before
  const char* cloud;
  bool takeSettings;
  const char* store;  // the synchronised keys after, as a dictionary text in key order of `expectedOrder`
  const char* sent;   // the dictionary text written back
};

// Runs the merge the way a synchronisation does: progress first, then the settings.
void Merge(const MergeCase& c, eng::MemoryPreferencesStore& store, SaveDictionary& dict) {
  dict = DecodeSaveDictionary(c.local);
  // Copies the starting dictionary into the store, so that both sides hold the same values before
  // the merge.
  for (const auto& [k, v] : dict) store.SetInt(k, v);
  SaveDictionary cloud = ReadCloudText(c.cloud);
  // Leaves the three settings alone. In the row with takeSettings off, the cloud's
  // RED_BLOOD_STATE_KEY is not even created locally.
  TakeHigherCloudValues(cloud, store, dict);
  if (c.takeSettings)
    for (const char* key : {"MUSIC_SETTING_KEY", "SOUND_SETTING_KEY", "RED_BLOOD_STATE_KEY"})
      TakeCloudSetting(key, cloud, store, dict);
}

TEST(CloudMerge, TheBetterValueOfEveryKeyWins) {
  // Progress goes by the higher number, settings by the cloud's: local music 1 against cloud 0
  // ends at 0. In the last row every cloud piece is dropped, either for its value, such as 9 for
  // "c1-1" or 3 for "room_3", or for its key, such as "c1-21", "c01-1" or "e0", so the local 2 is
  // all that remains.
  const MergeCase cases[] = {
      {"a higher cloud value wins", "c2-5#3$", "c2-5#5$", true, "c2-5#5$", "c2-5#5$"},
      {"a lower cloud value does not", "c2-5#5$", "c2-5#3$", true, "c2-5#5$", "c2-5#5$"},
      {"a key only the cloud has is created", "c1-1#2$", "room_2#1$", true, "c1-1#2$room_2#1$", "c1-1#2$room_2#1$"},
      {"local keys the cloud lacks stay", "c1-1#4$e3#5$", "c1-1#2$", true, "c1-1#4$e3#5$", "c1-1#4$e3#5$"},
      {"settings come from the cloud", "MUSIC_SETTING_KEY#1$SOUND_SETTING_KEY#1$", "MUSIC_SETTING_KEY#0$", true,
       "MUSIC_SETTING_KEY#0$SOUND_SETTING_KEY#1$", "MUSIC_SETTING_KEY#0$SOUND_SETTING_KEY#1$"},
      {"a setting may also go up from the cloud", "RED_BLOOD_STATE_KEY#0$", "RED_BLOOD_STATE_KEY#1$", true,
       "RED_BLOOD_STATE_KEY#1$", "RED_BLOOD_STATE_KEY#1$"},
      {"settings stay when changed here", "MUSIC_SETTING_KEY#1$", "MUSIC_SETTING_KEY#0$RED_BLOOD_STATE_KEY#0$", false,
       "MUSIC_SETTING_KEY#1$", "MUSIC_SETTING_KEY#1$"},
      {"a setting the cloud lacks stays", "SOUND_SETTING_KEY#0$", "c1-1#1$", true, "SOUND_SETTING_KEY#0$c1-1#1$",
       "SOUND_SETTING_KEY#0$c1-1#1$"},
      {"the flags take the higher value", "ERROR_404_KEY#1$207_ERROR_WAS_SHOWED_KEY#0$",
       "ERROR_404_KEY#0$207_ERROR_WAS_SHOWED_KEY#1$", true, "ERROR_404_KEY#1$207_ERROR_WAS_SHOWED_KEY#1$",
       "ERROR_404_KEY#1$207_ERROR_WAS_SHOWED_KEY#1$"},
      {"an empty cloud gives the first copy", "c1-1#1$MUSIC_SETTING_KEY#1$", "", true, "c1-1#1$MUSIC_SETTING_KEY#1$",
       "c1-1#1$MUSIC_SETTING_KEY#1$"},
      {"pieces from outside the game are never taken", "c1-1#2$",
       "c1-1#9$c1-2#-1$room_3#3$MUSIC_SETTING_KEY#2$TOTAL_MONSTERS_KILLED_KEY#999$CAN_SEND_ICLOUD_KEY#1$c1-21#5$c01-1#5$e0#5$",
       true, "c1-1#2$", "c1-1#2$"},
  };
  for (const auto& c : cases) {
    eng::MemoryPreferencesStore store;
    SaveDictionary dict;
    Merge(c, store, dict);
    SaveDictionary expected = DecodeSaveDictionary(c.store);
    // No row expects -99, so a key missing from the store fails here instead of passing as some
    // default.
    for (const auto& [k, v] : expected) EXPECT_EQ(store.GetInt(k, -99), v) << c.what << ": " << k;
    // The loop above finds missing or wrong values, and this one finds keys that should never have
    // been written.
    for (const auto& [k, v] : store.entries())
      EXPECT_TRUE(expected.Contains(k)) << c.what << ": unexpected key " << k;
    // Compared as text, so order matters too: local keys keep their places and keys new from the
    // cloud are added at the end.
    EXPECT_EQ(EncodeSaveDictionary(dict), c.sent) << c.what;
  }
}

TEST(CloudMerge, NeverLowersALocalValue) {
  // Every value of every key against every cloud value in range.
  for (int local = 0; local <= 5; ++local)
    for (int cloud = 0; cloud <= 5; ++cloud) {
      eng::MemoryPreferencesStore store;
      SaveDictionary dict;
      store.SetInt("c1-7", local);
      dict.Set("c1-7", local);
      SaveDictionary fromCloud;
      fromCloud.Set("c1-7", cloud);
      TakeHigherCloudValues(fromCloud, store, dict);
      EXPECT_EQ(store.GetInt("c1-7"), std::max(local, cloud));
      // The dictionary has to rise along with the store. If only the store did, the lower value
      // would be sent back to the cloud.
      EXPECT_EQ(dict.Get("c1-7"), std::max(local, cloud));
    }
}

TEST(CloudText, PiecesOutsideTheSynchronisedKeysOrTheirRangesAreSkippedWithALogLine) {
  eng::Log::Reset();
  // Keeps the expected skip lines off the error stream, while they still reach the log memory
  // searched below.
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::vector<SaveDictionaryProblem> skipped;
  // Twelve pieces go in and four are kept. The other eight fail by key ("bogus", "c1-1x", a line
  // break), by range (3, 6 and -2) or by form (no "#", or "abc" as the value).
  SaveDictionary kept = ReadCloudText(
      "c1-1#5$room_2#2$e61#1$bogus#1$c1-1x#1$room_1#3$e4#6$c3-4#-2$SOUND_SETTING_KEY#1$nohash$c2-2#abc$\n#1$", &skipped);
  EXPECT_EQ(EncodeSaveDictionary(kept), "c1-1#5$room_2#2$e61#1$SOUND_SETTING_KEY#1$");
  EXPECT_EQ(skipped.size(), 8u);
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"bogus#1\" skipped: the game does not synchronise that key"));
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"room_1#3\" skipped: the value is outside 0-2"));
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"e4#6\" skipped: the value is outside 0-5"));
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"?#1\" skipped")) << "control characters are not logged as they are";
}

TEST(CloudText, AFloodOfJunkPiecesGivesAFewLinesAndOneCountAndAHugeTextIsRefusedWhole) {
  eng::Log::Reset();
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::string flood = "c1-1#5$";
  for (int i = 0; i < 100000; ++i) flood += "j" + std::to_string(i) + "#1$";
  std::vector<SaveDictionaryProblem> skipped;
  EXPECT_EQ(EncodeSaveDictionary(ReadCloudText(flood, &skipped)), "c1-1#5$");
  EXPECT_EQ(skipped.size(), 100000u);
  // Ten pieces are logged one by one and the rest share a closing line: 100000 - 10 = 99990. The
  // skipped list, in contrast, still holds every piece.
  EXPECT_LE(eng::Log::Lines().size(), 11u);
  EXPECT_TRUE(eng::Log::Contains("cloud save piece \"j0#1\" skipped"));
  EXPECT_EQ(eng::Log::Lines().back().text, "99990 more cloud save pieces skipped (100000 in all)");

  // Empties the log memory, so that the refusal can be checked as its only line.
  eng::Log::ClearMemory();
  // The valid piece takes 7 bytes, so the text is 1048576 + 7 = 1048583 bytes long. It is refused
  // before any piece is taken, so even the good one at the front is lost.
  std::string huge = "c1-1#5$" + std::string(eng::kCloudSaveLimit, '$');
  skipped.clear();
  EXPECT_TRUE(ReadCloudText(huge, &skipped).empty());
  ASSERT_EQ(eng::Log::Lines().size(), 1u);
  EXPECT_EQ(eng::Log::Lines()[0].text, "cloud save text of 1048583 bytes refused: a saved game holds at most 1048576");
}

TEST(CloudText, SynchronisedKeysAndTheirRanges) {
  // Numbers in keys start at 1 and have no leading zeros. Rooms in "c" keys are accepted at 999
  // and rejected at 1000, and level 21 is already too high. Counters and device-local keys have no
  // range at all.
  struct Case {
    const char* key;
    int min, max;  // min > max: not synchronised
  } cases[] = {
      {"c1-1", 0, 5},        {"c12-20", 0, 5},     {"c999-1", 0, 5},      {"e1", 0, 5},   {"e61", 0, 5},
      {"room_1", 0, 2},      {"room_40", 0, 2},    {"MUSIC_SETTING_KEY", 0, 1},            {"SOUND_SETTING_KEY", 0, 1},
      {"RED_BLOOD_STATE_KEY", 0, 1},               {"ERROR_404_KEY", 0, 1},                {"207_ERROR_WAS_SHOWED_KEY", 0, 1},
      {"c1-21", 1, 0},       {"c0-1", 1, 0},       {"c01-1", 1, 0},       {"c1-01", 1, 0}, {"c1000-1", 1, 0},
      {"c1", 1, 0},          {"c1-", 1, 0},        {"c-1", 1, 0},         {"e0", 1, 0},    {"e", 1, 0},
      {"room_", 1, 0},       {"room_0", 1, 0},     {"currentRoom", 1, 0}, {"CAN_SEND_ICLOUD_KEY", 1, 0},
      {"ICLOUD_SAVES_KEY", 1, 0},                  {"TOTAL_MONSTERS_KILLED_KEY", 1, 0},   {"levelTime_1-1", 1, 0},
      {"achaacha_x", 1, 0},  {"ERROR_404_LOCAL_KEY", 1, 0},
  };
  for (const auto& c : cases) {
    auto range = SyncedKeyRange(c.key);
    if (c.min > c.max) {
      EXPECT_FALSE(range) << c.key;
    } else {
      // Fatal on purpose: the next lines dereference the range, which would be empty for an
      // unknown key.
      ASSERT_TRUE(range) << c.key;
      EXPECT_EQ(range->min, c.min) << c.key;
      EXPECT_EQ(range->max, c.max) << c.key;
    }
  }
}

TEST(CloudText, TheCloudDiffersWhenOneOfItsKeysIsMissingOrOtherHere) {
  eng::MemoryPreferencesStore store;
  store.SetInt("c1-1", 3);
  store.SetInt("c1-2", 1);
  // Only keys present in the cloud text are compared, so an empty text never differs, and the
  // local "c1-2" goes unnoticed in the line below.
  EXPECT_FALSE(CloudDiffersFromStore(ReadCloudText(""), store));
  EXPECT_FALSE(CloudDiffersFromStore(ReadCloudText("c1-1#3$"), store));
  EXPECT_TRUE(CloudDiffersFromStore(ReadCloudText("c1-1#2$"), store)) << "lower counts as different too";
  // A key missing here counts as a difference even when the cloud's value is 0, so absence is not
  // read as zero.
  EXPECT_TRUE(CloudDiffersFromStore(ReadCloudText("c1-1#3$room_2#0$"), store));
}

}  // namespace
