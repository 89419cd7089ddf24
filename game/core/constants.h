/*
 * Gathers shared values as static members of one struct, so code reads them by name without
 * creating an object. Most are compile-time constants; the three tunable integers are ordinary
 * writable statics, so code that reads them early may see a default that a later fetch replaces.
 * Many of the texts are keys: GameManager uses them to read and write the preferences store, to
 * register with the notification centre and to load scenes. Changing the text of a stored key cuts
 * the game off from values that players saved under the old text.
 */
#pragma once
// The game's fixed numbers, colours, names and stored-key texts in one place, and the three
// integers that the remote configuration may tune at start-up.
#include <string_view>

#include "engine/base/math.h"

namespace platform {
// A forward declaration is enough because the handler takes the response by reference; files that
// include this header do not pull in the platform header.
struct RemoteConfigResponse;
}

namespace game {

struct Constants {
  // ---- Fixed values -------------------------------------------------------------------------
  static constexpr int LOW_DEVICE_FRONTIER = 960;  // pixels
  // Appended to "inited" to form the first-start marker: a build with another number treats
  // every installation as a first start.
  static constexpr int DEBUG_VERSION = 201;
  static constexpr float MIN_FOR_CAMERA = 4.61f;
  static constexpr float MAX_FOR_CAMERA = 6.15f;
  static constexpr float AUDIO_TRANSITION_TIME = 0.5f;  // seconds
  // From full volume 1 this takes 50 frames, about 0.83 seconds at the 60 frames per second that
  // GameManager asks for. A lower frame rate makes the fade longer.
  static constexpr float MUSIC_FADE_SPEED = 0.02f;      // music volume taken off per frame
  // A full change between 0 and 1 takes 10 steps, about 0.17 seconds at 60 frames per second.
  static constexpr float FADE_SPEED = 0.1f;             // loading-screen opacity step per frame
  static constexpr float PAUSE_BEFORE_ACTIVE_SCREEN = 0.37f;  // seconds
  static constexpr std::string_view NAME_BLOOD_POSTFIX = "_bloodPart";
  static constexpr std::string_view NAME_ONLY_ONE_ANIMATION = "onlyOneAnimation";
  static constexpr std::string_view ICLOUD_FILE_NAME_SAVE = "qbxsave";
  static constexpr std::string_view ACHIEVEMENT_PREFIX = "achaacha_";

  // ---- Colours ------------------------------------------------------------------------------
  static constexpr eng::Color ENABLED_COLOR{1, 1, 1, 1};
  // The three enabled-state colours are all white and differ only in alpha: 1, 0.82 and 0.3.
  static constexpr eng::Color HALF_ENABLED_COLOR{1, 1, 1, 0.82f};
  static constexpr eng::Color DISABLED_COLOR{1, 1, 1, 0.3f};
  static constexpr eng::Color BLOOD_COLOR = eng::Color::FromBytes(255, 0, 0, 255);
  // GameManager's constructor starts bloodColor with this value, before the start-up calls
  // InitGame::ValidateBlood. As fractions of 255 the bytes are 0.4, about 0.79 and 0.
  static constexpr eng::Color NO_BLOOD_COLOR = eng::Color::FromBytes(102, 201, 0, 255);

  // ---- Tunable (remote configuration) --------------------------------------------------------
  static inline int ELIMINATOR_BOMBS_KOEFF = 1;
  // ResetForTests writes the defaults of the three tunables a second time, so both places must
  // change together.
  static inline int BOMBS_FOR_SHARING = 50;
  static inline int BOMBS_FOR_RATING = 50;
  static constexpr std::string_view REMOTE_ELIMINATOR_BOMBS_KOEFF = "eliminatorBombsKoeff";
  // The text differs from the constant's name. It is the key looked up in the remote
  // configuration, so renaming it here alone would leave the default in force.
  static constexpr std::string_view REMOTE_BOMBS_FOR_SHARING = "facebookBombs";
  static constexpr std::string_view REMOTE_BOMBS_FOR_RATING = "ratingMeBombs";

  // The remote configuration's fetch has completed.
  static void AccureDataFromRemoteSettingsHandler(const platform::RemoteConfigResponse& configResponse);
  // The tunables back to their defaults (tests only).
  static void ResetForTests();

  // ---- Notification names -------------------------------------------------------------------
  static constexpr std::string_view PLAY_GAME_NOTIFY = "PLAY_GAME_NOTIFY";
  // GameManager registers a navigation handler for this name in ContinueLoadGameManager, as it
  // does for PLAY_GAME_NOTIFY, BACK_TO_ROOM_SELECTOR_NOTIFY, ROOM_OPENED_NOTIFY,
  // START_LEVEL_NOTIFY and BACK_TO_LEVEL_SELECTOR_NOTIFY.
  static constexpr std::string_view BACK_TO_MAIN_MENU_NOTIFY = "BACK_TO_MAIN_MENU_NOTIFY";
  static constexpr std::string_view BACK_TO_ROOM_SELECTOR_NOTIFY = "BACK_TO_ROOM_SELECTOR_NOTIFY";
  static constexpr std::string_view ROOM_OPENED_NOTIFY = "ROOM_OPENED_NOTIFY";
  // The current room and level must already be in the store when this is posted, because
  // GameManager works out the scene to load from those two keys.
  static constexpr std::string_view START_LEVEL_NOTIFY = "START_LEVEL_NOTIFY";
  static constexpr std::string_view BACK_TO_LEVEL_SELECTOR_FROM_LEVEL = "BACK_TO_LEVEL_SELECTOR_FROM_LEVEL";
  // This is the name that GameManager answers by loading the level selector; it registers nothing
  // for the similar BACK_TO_LEVEL_SELECTOR_FROM_LEVEL.
  static constexpr std::string_view BACK_TO_LEVEL_SELECTOR_NOTIFY = "BACK_TO_LEVEL_SELECTOR_NOTIFY";
  static constexpr std::string_view LEVEL_PAUSE_NOTIFY = "LEVEL_PAUSE_NOTIFY";
  static constexpr std::string_view LEVEL_RESUME_NOTIFY = "LEVEL_RESUME_NOTIFY";
  static constexpr std::string_view PAUSE_COUNTER_NOTIFY = "PAUSE_COUNTER_NOTIFY";
  static constexpr std::string_view RESUME_COUNTER_NOTIFY = "RESUME_COUNTER_NOTIFY";
  static constexpr std::string_view UPDATE_GLOBAL_TIME_COUNTER = "UPDATE_GLOBAL_TIME_COUNTER";
  static constexpr std::string_view LEVEL_COMPLETED_NOTIFY = "LEVEL_COMPLETED_NOTIFY";
  static constexpr std::string_view PAUSE_DECOR_SOUND_NOTIFY = "PAUSE_DECOR_SOUND_NOTIFY";
  static constexpr std::string_view SHOOT_CANNON_NOTIFY = "SHOOT_CANNON_NOTIFY";
  static constexpr std::string_view MONSTER_DEAD_NOTIFY = "MONSTER_DEAD_NOTIFY";
  static constexpr std::string_view EXPLOSION_NOTIFY = "EXPLOSION_NOTIFY";
  static constexpr std::string_view NEXT_LEVEL_NOTIFY = "NEXT_LEVEL_NOTIFY";
  static constexpr std::string_view UPDATE_ONE_PIECE_OF_LIVE_NOTIFY = "UPDATE_ONE_PIECE_OF_LIVE_NOTIFY";
  // FadeContainerScript spells this text out as the default of its notifyMessage field, so a
  // change here must be made there as well.
  static constexpr std::string_view FADE_MESSAGE_NOTIFY = "FADE_MESSAGE_NOTIFY";
  static constexpr std::string_view GOAWAY_FLY_NOTIFY = "GOAWAY_FLY_NOTIFY";
  static constexpr std::string_view CLOSE_OPTIONS_NOTIFY = "CLOSE_OPTIONS_NOTIFY";
  static constexpr std::string_view OPEN_INFO_PANEL_NOTIFY = "OPEN_INFO_PANEL_NOTIFY";
  static constexpr std::string_view CLOSE_INFO_PANEL_NOTIFY = "CLOSE_INFO_PANEL_NOTIFY";
  static constexpr std::string_view ICLOUD_CHANGED_NOTIFY = "ICLOUD_CHANGED_NOTIFY";
  static constexpr std::string_view RESET_LEVEL_NOTIFY = "RESET_LEVEL_NOTIFY";  // reserved, never posted

  // ---- Stored keys: progress ----------------------------------------------------------------
  static constexpr std::string_view CURRENT_ROOM_KEY = "currentRoom";
  // Read together with CURRENT_ROOM_KEY: GameManager passes both numbers to Utils::LevelSceneName
  // to get the name of a level's scene.
  static constexpr std::string_view CURRENT_LEVEL_KEY = "currentLevelKey";
  static constexpr std::string_view CURRENT_LEVEL_ELIMINATOR_KEY = "currentLevelEliminatorKey";
  static constexpr std::string_view PREFIX_ROOM_STATE_KEY = "room_";
  static constexpr std::string_view PREFIX_LEVEL_STATE_KEY = "c";
  static constexpr std::string_view PREFIX_LEVEL_ELIMINATOR_STATE_KEY = "e";
  static constexpr std::string_view PREFIX_LEVEL_TIME_KEY = "levelTime_";
  static constexpr std::string_view PREFIX_LEVEL_ELIMINATOR_TIME_KEY = "levelEliminTime_";
  static constexpr std::string_view TOTAL_MONSTERS_KILLED_KEY = "TOTAL_MONSTERS_KILLED_KEY";
  // The stored text lacks the TOTAL_ of the constant's name. Making them match would lose the
  // count already saved.
  static constexpr std::string_view TOTAL_COLLECTED_ELIMINATOR_BOMBS_KEY = "COLLECTED_ELIMINATOR_BOMBS_KEY";
  static constexpr std::string_view TOTAL_BOMBS_SPENT_KEY = "TOTAL_BOMBS_SPENT_KEY";
  static constexpr std::string_view OPENED_ELIMINATOR_LEVELS_KEY = "OPENED_ELIMINATOR_LEVELS_KEY";

  // ---- Stored keys: settings ----------------------------------------------------------------
  static constexpr std::string_view SOUND_SETTING_KEY = "SOUND_SETTING_KEY";
  static constexpr std::string_view MUSIC_SETTING_KEY = "MUSIC_SETTING_KEY";
  static constexpr std::string_view RED_BLOOD_STATE_KEY = "RED_BLOOD_STATE_KEY";

  // ---- Stored keys: start bookkeeping -------------------------------------------------------
  static constexpr std::string_view INITED_KEY = "inited";
  static constexpr std::string_view GAME_WAS_STARTED_SECOND_TIME_KEY = "GAME_WAS_STARTED_SECOND_TIME_KEY";
  static constexpr std::string_view LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY =
      "LEVEL_PASSED_WHEN_GAME_WAS_STARTED_SECOND_TIME_KEY";
  // Raised by one in each start-up of GameManager and saved straight away; a missing key counts as
  // 0, so the first start stores 1.
  static constexpr std::string_view START_COUNT_KEY = "START_COUNT_KEY";
  // Also raised by one in each start-up, but later than START_COUNT_KEY and after its save, so it
  // relies on a later save to be written out.
  static constexpr std::string_view TIMES_GAME_STARTED_KEY = "TIMES_GAME_STARTED_KEY";
  // Here too the stored text differs from the constant's name; look for the text when inspecting a
  // saved store.
  static constexpr std::string_view DEVICE_ID_KEY = "HASH_DEVICE_KEY";
  static constexpr std::string_view ADS_FLAG_1 = "ADS_FLAG_1_KEY";
  static constexpr std::string_view ADS_FLAG_2 = "ADS_FLAG_2_KEY";

  // ---- Stored keys: sign-in, cloud, sharing, rating -----------------------------------------
  static constexpr std::string_view WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY = "WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY2";
  static constexpr std::string_view SHOULD_TO_LOGIN_IN_SOCIAL_KEY = "SHOULD_TO_LOGIN_IN_SOCIAL_KEY";
  static constexpr std::string_view CAN_SEND_ICLOUD_KEY = "CAN_SEND_ICLOUD_KEY";
  static constexpr std::string_view SPECIAL_ICLOUD_KEY = "SPECIAL_ICLOUD_KEY";
  static constexpr std::string_view WAS_SYNCED_ONCE_KEY = "WAS_SYNCED_ONCE_KEY";
  static constexpr std::string_view ICLOUD_SAVES_KEY = "ICLOUD_SAVES_KEY";
  // This text and the next three do not resemble their constants' names. They are ordinary keys,
  // and they must stay as they are for existing saves to be found.
  static constexpr std::string_view GAME_WAS_SHARED_KEY = "ERROR_404_KEY";
  static constexpr std::string_view GAME_WAS_SHARED_LOCAL_KEY = "ERROR_404_LOCAL_KEY";
  static constexpr std::string_view RATING_WAS_SHOWED_KEY = "207_ERROR_WAS_SHOWED_KEY";
  static constexpr std::string_view RATING_WAS_SHOWED_LOCAL_KEY = "207_ERROR_WAS_SHOWED_LOCAL_KEY";
  static constexpr std::string_view SHOULD_SHOW_RATING_KEY = "SHOULD_SHOW_RATING_KEY";

  // ---- Scene names --------------------------------------------------------------------------
  static constexpr std::string_view SCENE_INIT = "_init";
  // The scene names are passed as they stand to the scene loader, so each has to match the name
  // under which its scene is known there.
  static constexpr std::string_view SCENE_MAIN_MENU = "_mainMenu";
  static constexpr std::string_view SCENE_ROOM_SELECTOR = "_roomSelector";
  static constexpr std::string_view SCENE_LEVEL_SELECTOR = "_levelSelector";
  static constexpr std::string_view SCENE_ELIMINATOR_SELECTOR = "_levelsEliminatorSelector";
  static constexpr std::string_view SCENE_VIDEO_BOSS = "_videoBoss";

  // ---- World layout -------------------------------------------------------------------------
  static constexpr int LEVELS_IN_ROOM = 20;
  // GameManager's totalEliminstorLevels field starts at its own literal 60, so a new count has to
  // be entered in both places.
  static constexpr int ELIMINATOR_LEVELS = 60;
};

}  // namespace game
