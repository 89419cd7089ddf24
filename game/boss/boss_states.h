#pragma once
// Where a boss fight stands: hidden in (or behind) a cloud, reeling from a hit, idling on show,
// regaining lives, dying. Hits count only while it idles or recovers.
namespace game {

enum class BossStates { IN_CLOUD = 0, DAMAGING = 1, IDLE = 2, RECOVERING = 3, DYING = 4 };

const char* BossStateName(BossStates state);

}  // namespace game
