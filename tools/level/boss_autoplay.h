#pragma once
// The autoplayer's way with a boss level. A boss cannot be beaten by shots fired at rest: it is
// only on show for a few seconds at a time, somewhere else each time. So the player watches the
// fight and, each time the boss has come out of its cloud and the cannon is ready, fires one
// bomb on a lob computed to meet the body where it stands. The shots are kept with their
// moments, so `level replay` plays the same fight again frame for frame.
#include "tools/level/level_run.h"

namespace tools::level {

// Plays the started boss level of `session` to the win (or `limits.maxLevelSeconds`).
Outcome PlayBossFight(LevelSession& session, const RunLimits& limits);

// The release point that sends a bomb from a cannon with its barrel pivot at `pivot`, a barrel
// `barrel` long and `k` units of launch speed per unit of drag past the muzzle, through `goal`
// after `flightSeconds` (gravity 9.81). Rounded as stored solutions are.
eng::Vec2 LobTarget(eng::Vec2 pivot, double barrel, double k, eng::Vec2 goal, double flightSeconds);

}  // namespace tools::level
