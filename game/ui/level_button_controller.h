#pragma once
// One level's button on a selector: the level's number, a lock, or its result as empty and
// filled skulls with a medal. The boss level's button shows the room's boss poster instead of
// its number.
#include <optional>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"

namespace eng {
class Text;
class RectTransform;
class Image;
}  // namespace eng

namespace game {

class LevelButtonController : public eng::Component {
 public:
  eng::Handle<eng::Text> levelNum;
  eng::Handle<eng::SceneObject> completedSign;
  eng::Handle<eng::SceneObject> lockSign;
  eng::Handle<eng::SceneObject> scull1, scull2, scull3;
  eng::Handle<eng::SceneObject> emptyScull1, emptyScull2, emptyScull3;
  eng::Handle<eng::SceneObject> medal;
  eng::Handle<eng::RectTransform> poster;  // boss button: the holder of the room's poster
  std::vector<eng::Handle<eng::Image>> posters;  // one per room, index = room - 1
  bool bossLevel = false;

  // How far the poster of an open boss level sits below its place in the layout.
  static constexpr float kOpenPosterDrop = 22;

  void SetLevelButton(int pNumRoom, int pLevelNum, LevelState levelState, bool pEliminatorLevel);

 private:
  std::optional<eng::Vec2> _posterLaidOutAt;
};

}  // namespace game
