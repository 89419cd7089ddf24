/*
 * Decides whether a table row's rule is met by the stored progress. IsAchievementEarned() first
 * has AchievementRuleProblem() validate the row, then switches on the type and reads single keys
 * or calls one of the summaries that walk the level keys. Nothing is cached or written, so each
 * call sees the store as it is now. The walks over rooms and eliminator levels have no upper bound
 * and end at the first key that is absent.
 */
#include "game/services/achievements_rules.h"

#include <charconv>

#include "game/core/constants.h"
#include "game/core/game_state.h"

namespace game {

namespace {

// The dash keeps keys apart that would otherwise collide: room 1 level 12 ends in 1-12, room 11
// level 2 in 11-2.
std::string LevelKey(int room, int level) {
  return std::string(Constants::PREFIX_LEVEL_STATE_KEY) + std::to_string(room) + "-" + std::to_string(level);
}

std::string EliminatorKey(int level) {
  return std::string(Constants::PREFIX_LEVEL_ELIMINATOR_STATE_KEY) + std::to_string(level);
}

// AllLevelsOfRoomAtLeast() compares states with <, so the enum's values must rise with the result,
// the medal being above three skulls.
constexpr int kMedal = static_cast<int>(LevelState::PASSED_4);
constexpr int kThreeSkulls = static_cast<int>(LevelState::PASSED_3);

int SkullsOf(int state) {
  switch (static_cast<LevelState>(state)) {
    case LevelState::PASSED_1: return 1;
    case LevelState::PASSED_2: return 2;
    case LevelState::PASSED_3:
    case LevelState::PASSED_4: return 3;
    default: return 0;
  }
}

// The numbers each rule reads.
const char* const* NeededParameters(int type) {
  // Each list ends with a null pointer, which stops the loop in AchievementRuleProblem(). Type 13
  // gets the empty list because it needs a text, checked separately there.
  static const char* const none[] = {nullptr};
  static const char* const room[] = {"room", nullptr};
  static const char* const roomLevel[] = {"room", "level", nullptr};
  static const char* const monsters[] = {"monsters", nullptr};
  static const char* const bombs[] = {"bombs", nullptr};
  static const char* const sculls[] = {"sculls", nullptr};
  static const char* const puzzle[] = {"puzzle", nullptr};
  static const char* const puzzles[] = {"puzzles", nullptr};
  switch (type) {
    case 1: case 4: case 7: return room;
    case 2: return monsters;
    case 3: return roomLevel;
    case 5: case 10: return bombs;
    case 6: return sculls;
    case 11: return puzzle;
    case 12: return puzzles;
    default: return none;
  }
}

// IsAchievementEarned() has already refused a row whose needed number does not parse, so the
// fallback 0 never decides a rule there.
int Number(const VoAchievement& a, const char* key) { return ParseWholeNumber(a.Param(key)).value_or(0); }

}  // namespace

std::optional<int> ParseWholeNumber(std::string_view text) {
  // std::from_chars accepts a leading minus but not a plus, so the plus is taken off first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number must fill the whole text: for 12a parsing stops at the a, short of the end, and the
  // result is empty. A value too large for int is refused through the error code.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string AchievementRuleProblem(const VoAchievement& a) {
  std::string typeText = a.Param("type");
  if (typeText.empty()) return "it has no \"type\"";
  auto type = ParseWholeNumber(typeText);
  if (!type) return "its \"type\" is not a whole number";
  if (*type < 1 || *type > 13) return "its \"type\" " + typeText + " is not a rule from 1 to 13";
  for (const char* const* p = NeededParameters(*type); *p; ++p)
    if (!ParseWholeNumber(a.Param(*p))) return std::string("its rule needs a whole number in \"") + *p + "\"";
  if (*type == 13 && a.Param("key").empty()) return "its rule needs a preference name in \"key\"";
  return {};
}

// Sums level by level and room by room until a key is missing. With room 1 complete and only
// levels 1 and 2 of room 2 stored, the walk ends at level 3 of room 2. A level that is opened but
// not passed has a key, so it adds 0 and the walk goes on.
int SkullsEarned(const eng::PreferencesStore& store) {
  int total = 0;
  for (int room = 1;; ++room)
    for (int level = 1; level <= Constants::LEVELS_IN_ROOM; ++level) {
      std::string key = LevelKey(room, level);
      if (!store.HasKey(key)) return total;
      total += SkullsOf(store.GetInt(key));
    }
}

bool AllLevelsOfRoomAtLeast(const eng::PreferencesStore& store, int room, int levelState) {
  for (int level = 1; level <= Constants::LEVELS_IN_ROOM; ++level) {
    std::string key = LevelKey(room, level);
    // A level without a key fails the whole room, whatever level state is asked for.
    if (!store.HasKey(key) || store.GetInt(key) < levelState) return false;
  }
  return true;
}

int EliminatorMedals(const eng::PreferencesStore& store) {
  int medals = 0;
  for (int level = 1;; ++level) {
    std::string key = EliminatorKey(level);
    if (!store.HasKey(key)) return medals;
    // A level stored without the medal is passed over and does not end the count.
    if (store.GetInt(key) == kMedal) ++medals;
  }
}

bool IsAchievementEarned(const VoAchievement& a, const eng::PreferencesStore& store) {
  // This check must come first: it guarantees that the type parses, so the dereference below
  // always has a value.
  if (!AchievementRuleProblem(a).empty()) return false;
  int type = *ParseWholeNumber(a.Param("type"));
  switch (type) {
    case 1: {
      // Looks at the room's last level alone; the states of the earlier ones are not read.
      std::string key = LevelKey(Number(a, "room"), Constants::LEVELS_IN_ROOM);
      return store.HasKey(key) && store.GetInt(key) > 1;
    }
    case 2: return store.GetInt(Constants::TOTAL_MONSTERS_KILLED_KEY) >= Number(a, "monsters");
    case 3: {
      std::string key = LevelKey(Number(a, "room"), Number(a, "level"));
      return store.HasKey(key) && store.GetInt(key) == kMedal;
    }
    case 4: return AllLevelsOfRoomAtLeast(store, Number(a, "room"), kMedal);
    case 5: return store.GetInt(Constants::TOTAL_BOMBS_SPENT_KEY) >= Number(a, "bombs");
    case 6: return SkullsEarned(store) >= Number(a, "sculls");
    case 7: return AllLevelsOfRoomAtLeast(store, Number(a, "room"), kThreeSkulls);
    // The key's presence is enough; its value is not read.
    case 8: return store.HasKey(Constants::LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY);
    case 9: return store.GetInt(Constants::GAME_WAS_SHARED_KEY) == 1;
    case 10: return store.GetInt(Constants::TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY) >= Number(a, "bombs");
    case 11: {
      std::string key = EliminatorKey(Number(a, "puzzle"));
      return store.HasKey(key) && store.GetInt(key) == kMedal;
    }
    case 12: return EliminatorMedals(store) >= Number(a, "puzzles");
    case 13: {
      // The table gives the complete preference name, so no prefix is added.
      std::string key = a.Param("key");
      return store.HasKey(key) && store.GetInt(key) == 1;
    }
    default: return false;
  }
}

}  // namespace game
