// The store check the soak runs after every start: it must name a store a kill or a start-up
// left short, and pass one that is whole.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/storage/sqlite_preferences_store.h"
#include "support/engine_fixture.h"
#include "tools/prefs/prefs_check.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Stores the ints and the dictionary text side by side without making them agree, so that a case
// can set one against the other. The store object is local and gone by the time the caller runs
// the check. A failed ASSERT here returns from this helper only, not from the test that called it.
void Store(const fs::path& dir, const std::vector<std::pair<std::string, int>>& ints, const std::string& dictionary) {
  auto s = eng::SqlitePreferencesStore::Open(dir / "prefs.sqlite");
  for (const auto& [key, value] : ints) s->SetInt(key, value);
  s->SetString("ICLOUD_SAVES_KEY", dictionary);
  ASSERT_TRUE(s->Save());
}

TEST(PrefsCheck, NamesEveryWayAStoreFallsShortAndPassesAWholeOne) {
  const nlohmann::json before = {{"c1-3", 4}, {"room_1", 1}, {"MUSIC_SETTING_KEY", 1}, {"levelTime_1-3", 40}};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> ints;
    std::string dictionary;
    std::vector<std::string> faults;
  };
  // The dictionary text is made of key#value$ pieces, so "c1-3#4$junk" reads as c1-3 = 4 and then
  // a piece "junk". Expected faults are compared as a whole list, so their wording, number and
  // order all count.
  const Case cases[] = {
      // Settings and times may change; the first start's c1-1 = 1 and a closed room stay out of the dictionary.
      {"whole", {{"c1-1", 1}, {"c1-3", 5}, {"room_1", 1}, {"room_2", 0}, {"MUSIC_SETTING_KEY", 0}, {"levelTime_1-3", 20}},
       "c1-3#5$MUSIC_SETTING_KEY#0$", {}},
      {"a win the dictionary lacks", {{"c1-3", 4}, {"c1-4", 5}, {"room_1", 1}}, "c1-3#4$",
       {"c1-4 = 5 is stored but the save dictionary lacks it"}},
      {"a dictionary behind the store", {{"c1-3", 5}, {"room_1", 1}}, "c1-3#4$",
       {"c1-3 = 5 is stored but the save dictionary holds 4"}},
      {"progress gone down", {{"c1-3", 2}}, "c1-3#2$", {"c1-3 went down from 4 to 2", "room_1 was 1 and is gone"}},
      {"a damaged dictionary text", {{"c1-3", 4}, {"room_1", 1}}, "c1-3#4$junk",
       {"the save dictionary holds a bad piece \"junk\": it has no \"#\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that no key stored by one case is still there for the
    // next.
    TempDir dir;
    Store(dir.path(), c.ints, c.dictionary);
    auto faults = tools::CheckStore(dir.path(), before);
    EXPECT_EQ(faults, c.faults);
  }
}

TEST(PrefsCheck, ADamagedOrMovedAsideStoreIsAFault) {
  TempDir dir;
  // Real SQLite files open with a fixed header, which 4096 letters x do not have.
  dir.Write("prefs.sqlite", std::string(4096, 'x'));
  auto faults = tools::CheckStore(dir.path(), nullptr);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("SQLite"), std::string::npos) << faults[0];
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.sqlite")) << "the check moves nothing aside itself";

  TempDir moved;
  Store(moved.path(), {{"c1-3", 4}}, "c1-3#4$");
  // The store beside it is whole, so the file's name alone must raise the fault.
  moved.Write("prefs.sqlite.corrupt-20260101-000000", "x");
  EXPECT_EQ(tools::CheckStore(moved.path(), nullptr),
            (std::vector<std::string>{"a store was moved aside: prefs.sqlite.corrupt-20260101-000000"}));
  EXPECT_EQ(tools::CheckStore(TempDir().path(), nullptr).size(), 1u) << "no store at all";
}

}  // namespace
