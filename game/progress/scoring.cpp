/*
 * Grades a finished level by comparing one count with thresholds that are tried in order, and
 * converts a stored state back to a number of skulls.
 */
#include "game/progress/scoring.h"

namespace game {

// With thresholds 10, 7 and 5, 8 shots exceed only 7 and give PASSED_2, while exactly 5 exceed
// none and give PASSED_4.
LevelState ScoreCannonLevel(int shots, int bombs2Sculls, int bombs3Sculls, int bombsMedal) {
  if (shots > bombs2Sculls) return LevelState::PASSED_1;
  if (shots > bombs3Sculls) return LevelState::PASSED_2;
  if (shots > bombsMedal) return LevelState::PASSED_3;
  return LevelState::PASSED_4;
}

LevelState ScoreEliminatorLevel(int collected, int b1, int b2, int b3, int bm) {
  // 64-bit sums: remotely tuned thresholds must not wrap around.
  long long c = collected, s2 = static_cast<long long>(b1) + b2, s3 = s2 + b3, total = s3 + bm;
  if (c < s2) return LevelState::PASSED_1;
  if (c < s3) return LevelState::PASSED_2;
  if (c == total) return LevelState::PASSED_4;
  return LevelState::PASSED_3;
}

int SkullsOf(int levelState) {
  switch (static_cast<LevelState>(levelState)) {
    case LevelState::PASSED_1: return 1;
    case LevelState::PASSED_2: return 2;
    case LevelState::PASSED_3:
    case LevelState::PASSED_4: return 3;
    default: return 0;
  }
}

}  // namespace game
