#pragma once
// When an achievement is earned: its rule ("type", 1 to 13) read against the stored progress.
//   1 "room" R             level 20 of room R passed (its key above 1)
//   2 "monsters" N         "TOTAL_MONSTERS_KILLED_KEY" at least N
//   3 "room" R "level" L   level L of room R with the medal (5)
//   4 "room" R             every level of room R with the medal
//   5 "bombs" N            "TOTAL_BOMBS_SPENT_KEY" at least N
//   6 "sculls" N           skulls over all rooms at least N
//   7 "room" R             every level of room R with three skulls or better (4)
//   8                      a level passed after the game had been started a second time
//   9                      the share button used ("ERROR_404_KEY" 1)
//  10 "bombs" N            "COLLECTED_ELIMINATOR_BOMBS_KEY" at least N
//  11 "puzzle" N           eliminator level N with the medal
//  12 "puzzles" N          at least N eliminator levels with the medal, counted up to the first
//                          eliminator level with no stored key
//  13 "key" K              the preference K is 1 (a level's special condition was met)
// Any other rule, or a row without one, is never earned.
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/preferences_store.h"
#include "game/services/vo_achievement.h"

namespace game {

// A whole decimal number (optional sign), nothing else.
std::optional<int> ParseWholeNumber(std::string_view text);

// What is wrong with a row's rule (a missing or non-whole number it needs), or empty.
std::string AchievementRuleProblem(const VoAchievement& achievement);

bool IsAchievementEarned(const VoAchievement& achievement, const eng::PreferencesStore& store);

// The progress summaries the rules use, over any store.
int SkullsEarned(const eng::PreferencesStore& store);
bool AllLevelsOfRoomAtLeast(const eng::PreferencesStore& store, int room, int levelState);
int EliminatorMedals(const eng::PreferencesStore& store);

}  // namespace game
