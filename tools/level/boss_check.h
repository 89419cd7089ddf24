#pragma once
// What `level check` asks of a boss level: a boss with bodies, and clips long enough for the
// frames the fight waits on, read from the sequence names and frame numbers each body's fields
// give (a hit shorter than the frame it vanishes at never vanishes, a death shorter than seven
// frames never starts the win), a cloud point on every body and a cloud that reaches frame 35.
#include <map>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace tools::level {

void CheckBossLevel(eng::World& world, std::vector<std::string>& errors, std::vector<std::string>& warnings,
                    std::map<std::string, int>& counts);

}  // namespace tools::level
