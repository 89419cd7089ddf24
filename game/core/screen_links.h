#pragma once
// Class-level state of screens that the manager prepares before it opens them. Each screen's
// controller derives from its part here, so `RoomSelectorController::needShiftToNextRoom` and the
// like are these very fields.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace game {

struct RoomSelectorStatics {
  // The player has just finished a room: the selector glides on to the next one.
  static inline bool needShiftToNextRoom = false;
  // The selector is opened from the main menu (nothing reads it beyond that).
  static inline bool openingRoomSelectorFromMenu = true;
  static void ResetRoomSelectorStatics() {
    needShiftToNextRoom = false;
    openingRoomSelectorFromMenu = true;
  }
};

struct VideoBossStatics {
  // The room whose boss film plays.
  static inline int currentBoss = 1;
  // The film follows the end of a room (rather than the room selector's button).
  static inline bool fromLevel = false;
  static void ResetVideoBossStatics() {
    currentBoss = 1;
    fromLevel = false;
  }
};

struct EliminatorSelectorStatics {
  // The last eliminator level was passed and the player asked for the next one.
  static inline bool needToOpenNewLevelsComingSoon = false;
  // Opened from the main menu's button: the selector opens on the page of the open level.
  static inline bool openedFromMainMenu = false;
  static void ResetEliminatorSelectorStatics() {
    needToOpenNewLevelsComingSoon = false;
    openedFromMainMenu = false;
  }
};

// The open options panel, which the root's counter and the cloud code refresh.
class OptionsPanelControllerBase : public eng::Component {
 public:
  static inline eng::Handle<OptionsPanelControllerBase> Instance;
  virtual void ValidateICloudButton() = 0;
  virtual void ValidateBloodButton() = 0;
  // Redraws the music and sound switches from the stored settings.
  virtual void ValidateSoundMusicButtons() = 0;
};

// Everything above back to its start (tests only).
inline void ResetScreenStaticsForTests() {
  RoomSelectorStatics::ResetRoomSelectorStatics();
  VideoBossStatics::ResetVideoBossStatics();
  EliminatorSelectorStatics::ResetEliminatorSelectorStatics();
  OptionsPanelControllerBase::Instance.Reset();
}

}  // namespace game
