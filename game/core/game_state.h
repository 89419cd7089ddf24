#pragma once
// The game's top-level mode and the stored states of levels and rooms.
#include "engine/scene/field_codec.h"

namespace game {

// In memory only, never stored. Each screen sets it directly when it starts.
enum class GameState {
  MAIN_MENU,
  ROOM_SELECTOR,
  LEVEL_SELECTOR,
  LEVEL,
  BOSS_LEVEL,
  AD_SHOWING,
  PAUSE,
  WINNING,
  VIDEO_BOSS,
  INFO_PANEL,
  OPTIONS,
  RATING,
};
TC_ENUM_NAMES(GameState, {"MAIN_MENU", GameState::MAIN_MENU}, {"ROOM_SELECTOR", GameState::ROOM_SELECTOR},
              {"LEVEL_SELECTOR", GameState::LEVEL_SELECTOR}, {"LEVEL", GameState::LEVEL},
              {"BOSS_LEVEL", GameState::BOSS_LEVEL}, {"AD_SHOWING", GameState::AD_SHOWING}, {"PAUSE", GameState::PAUSE},
              {"WINNING", GameState::WINNING}, {"VIDEO_BOSS", GameState::VIDEO_BOSS},
              {"INFO_PANEL", GameState::INFO_PANEL}, {"OPTIONS", GameState::OPTIONS}, {"RATING", GameState::RATING})

// The stored integer of a level ("c" R "-" L, "e" E). An absent key reads 0, closed.
enum class LevelState {
  CLOSED = 0,
  OPENED = 1,
  PASSED_1 = 2,
  PASSED_2 = 3,
  PASSED_3 = 4,
  PASSED_4 = 5,  // three skulls and the medal
};
TC_ENUM_NAMES(LevelState, {"CLOSED", LevelState::CLOSED}, {"OPENED", LevelState::OPENED},
              {"PASSED_1", LevelState::PASSED_1}, {"PASSED_2", LevelState::PASSED_2},
              {"PASSED_3", LevelState::PASSED_3}, {"PASSED_4", LevelState::PASSED_4})

// The stored integer of a room ("room_" N).
enum class RoomState {
  CLOSED = 0,
  OPENED = 1,
  PASSED = 2,
};
TC_ENUM_NAMES(RoomState, {"CLOSED", RoomState::CLOSED}, {"OPENED", RoomState::OPENED}, {"PASSED", RoomState::PASSED})

// The name a report or a log line shows for a state.
const char* GameStateName(GameState state);

}  // namespace game
