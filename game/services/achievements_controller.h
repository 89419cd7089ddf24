#pragma once
// The game's achievements, declared in the table "achievementsTable" (tables/achievementsTable.xml):
// every element named "achievement" is one, with its platform identifiers, name, description and
// rule. A check evaluates every rule against the stored progress and reports each newly earned
// achievement to the platform game service as complete; it is marked as granted
// ("achaacha_" + id) only once the service confirms, so one earned while signed out is reported
// at a later check.
#include <string>
#include <string_view>
#include <vector>

#include "game/services/vo_achievement.h"

namespace game {

class AchievementsController {
 public:
  // Created (and the table loaded) on first use.
  static AchievementsController& Instance();
  // Forgets the controller, so that the next Instance() loads the table again (tests only).
  static void ResetForTests();

  // Reads a table text; `file` names it in log lines. Rows whose rule cannot be read are kept
  // (they are listed, never earned) and named in the log.
  static std::vector<VoAchievement> ParseTable(std::string_view xml, std::string_view file, bool iPhone);

  std::vector<VoAchievement> achievements;  // in table order

  void CheckAchievements();
  // Whether the achievement has been granted (confirmed by the service) on this machine.
  static bool IsMarked(const VoAchievement& achievement);

  static constexpr std::string_view kTableResource = "tables/achievementsTable.xml";

 private:
  AchievementsController();
};

}  // namespace game
