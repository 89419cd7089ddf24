#pragma once
// The room selector: a strip of room pictures, one page per room and a last page announcing new
// levels. The player swipes between rooms and taps an opened or passed room to enter it; a passed
// room offers its boss film again. After the last level of a room the selector opens on that
// room and glides on to the next one by itself, with a fanfare.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"
#include "game/core/screen_links.h"

namespace eng {
class PagedSnapView;
class GraphicRaycaster;
class SoundSource;
}  // namespace eng

namespace game {

class RoomSelectorController : public eng::Component, public RoomSelectorStatics {
 public:
  using Sender = eng::SceneObject*;

  // The next build of the rooms opens on `roomNeedToOpenFromVideo` (a zero-based page) after a
  // boss film replayed from here, and clears both.
  static inline bool openingFromVideo = false;
  static inline int roomNeedToOpenFromVideo = 0;
  static void ResetStaticsForTests() {
    ResetRoomSelectorStatics();
    openingFromVideo = false;
    roomNeedToOpenFromVideo = 0;
  }

  // The tap area of a room picture, in world units.
  static constexpr float kTapMinX = -4, kTapMaxX = 4, kTapMinY = -2, kTapMaxY = 4;
  static constexpr const char* kNewLevelsComingName = "newLevelsComing";

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::Handle<eng::PagedSnapView> _scrollSnapRect;
  eng::Handle<eng::SceneObject> containerWithMonsters;
  eng::Handle<eng::GraphicRaycaster> rc;  // while it is off the selector takes no input at all
  eng::Handle<eng::SceneObject> buttonVideoBoss;
  eng::Handle<eng::SoundSource> roomControllerAS;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void InitRoomsHandler(Sender sender);
  void RoomPressed();
  void BackButtonPressed();
  void PlayBossVideo();

  // The state a room is shown and entered with: its stored state, except that a room whose
  // levels this build does not ship stays closed.
  static RoomState ShownRoomState(int room);
  bool canEnterARoom() const { return __canEnterARoom; }
  bool selfMoving() const { return __selfMoving; }
  bool inputEnabled() const;

 private:
  void SetRoomState(eng::SceneObject& room, RoomState state, int roomNumber);
  void _CheckTouch(eng::Vec2 screen);
  // Arrows turn the pages; Return or Space enters the room shown.
  void _Keys(eng::PagedSnapView& view);
  void _SetInput(bool on);
  void _PlayChangingRoomSound();
  void _NextScreen();
  int _CurrentPage() const;

  bool __canEnterARoom = false;
  bool __selfMoving = false;
  bool _isBackingToMainMenu = false;
  bool _acted = false;
  bool snapInited = false;
};

}  // namespace game
