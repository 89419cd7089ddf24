#pragma once
// How a passed level is scored.
#include "game/core/game_state.h"

namespace game {

// Cannon levels, by the bombs shot: each threshold is the largest count that still earns its
// result (bombs1Sculls plays no part).
LevelState ScoreCannonLevel(int shots, int bombs2Sculls, int bombs3Sculls, int bombsMedal);

// Eliminator levels, by the bombs collected, against thresholds already multiplied by the
// tuning coefficient: below b1 + b2 one skull, below b1 + b2 + b3 two, exactly the total the
// medal, anything else three.
LevelState ScoreEliminatorLevel(int collected, int b1, int b2, int b3, int bm);

// Skulls a stored level state counts for.
int SkullsOf(int levelState);

}  // namespace game
