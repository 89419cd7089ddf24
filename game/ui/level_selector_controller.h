#pragma once
// The level selector of the room stored as "currentRoom": the room's background and one button
// per level. Tapping an open level starts it; the back button returns to the rooms.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"

namespace eng {
class SpriteRenderer;
class Text;
}

namespace game {

class LevelSelectorController : public eng::Component {
 public:
  using Sender = eng::SceneObject*;

  static constexpr const char* kBackgroundResource = "levelSelectorBacks/selectorBack";

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::Handle<eng::SceneObject> background;           // has the sprite renderer of the backdrop
  std::vector<eng::Handle<eng::SceneObject>> levelButtons;  // each named by its level number
  eng::Handle<eng::Text> roomTitle;  // shows the room's name ("_loc_room<N>Name")

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitButtonsHandler(Sender sender);
  void LevelButtonPressed(eng::SceneObject* button);
  // The buttons' binding: the pressed button's name.
  void LevelButtonPressedByName(const std::string& buttonName);
  void BackToTheRoomSelectorButtonPressed();

  // The state a level is shown with: its stored state, except that a level this build does not
  // ship stays closed.
  static LevelState ShownLevelState(int room, int level);
  // The picture behind the buttons of a room: "backs/selectorBack<room>.png".
  static std::string BackgroundPictureName(int room);
  static std::string RoomNameKey(int room) { return "_loc_room" + std::to_string(room) + "Name"; }

  int currentRoom() const { return _currentRoom; }
  bool canEnterALevel() const { return _canEnterALevel; }

 private:
  eng::Handle<eng::SpriteRenderer> _backgroundSpriteRenderer;
  int _currentRoom = 1;
  bool _levelStarted = false;
  bool _canEnterALevel = false;
  eng::Handle<eng::SceneObject> _tempButton;
  bool _isBackingToRooms = false;
  bool _isLoadingLevel = false;
};

}  // namespace game
