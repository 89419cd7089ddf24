#pragma once
// Which scenes this build ships. Rooms and levels whose scenes are not in the content yet are
// shown closed by the selectors, and buttons that lead to a screen still to come log that and
// keep the player where they are, instead of fading into a scene that cannot load.
#include <string_view>

namespace game {

// Whether "scenes/<name>.json" is in the content folder.
bool SceneShipped(std::string_view sceneName);
// Whether the scene of level `level` of room `room` is in the content folder.
bool LevelShipped(int room, int level);

}  // namespace game
