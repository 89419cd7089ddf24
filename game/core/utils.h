#pragma once
// Class-level helpers the whole game uses: the camera size, the device identifier, the save
// dictionary's text form, progress summaries and localized texts.
#include <string>
#include <string_view>

#include "game/core/game_state.h"
#include "game/progress/save_dictionary.h"
#include "game/services/localization.h"

namespace game {

struct Utils {
  // The orthographic camera size for the current screen: 8.195556 over the width-to-height
  // ratio, kept within 4.61 … 6.15.
  static float GetSizeForCamera();
  static float GetSizeForCamera(int width, int height);

  // The device identifier, created and saved the first time it is asked for.
  static std::string getNumOfThis();

  static std::string GetStringFromDict(const SaveDictionary& pDict);
  // Decodes a dictionary text; malformed pieces are skipped with a log line.
  static SaveDictionary GetDictFromString(std::string_view pString);

  // Total skulls over the cannon levels, walking rooms and levels up to the first missing key.
  static int HowMuchScullsEarned();
  // Whether all 20 levels of the room hold at least the state.
  static bool CheckStateLevelsOfRoom(const std::string& pRoom, LevelState pLevelState);
  // Whether at least that many eliminator levels hold the medal.
  static bool CheckIfMedalForLevelsCollected(int pPuzzleCount);

  // Localization: the chosen language and its table.
  static inline std::string appLanguage;
  static void LoadLocalizationData();
  static LocalizationItem GetLocalizedString(std::string_view key);

  // Stored-key names built from numbers.
  static std::string LevelKey(int room, int level);
  static std::string RoomKey(int room);
  static std::string EliminatorLevelKey(int level);
  static std::string LevelSceneName(int room, int level);
  static std::string EliminatorSceneName(int level);
  // The number of an eliminator level's scene ("E7" -> 7); 0 for any other name.
  static int EliminatorLevelOfScene(std::string_view scene);
};

}  // namespace game
