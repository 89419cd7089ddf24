/*
 * Gives the text name of a GameState from the name table declared beside the enum, or "?" for a
 * value that table lacks.
 */
#include "game/core/game_state.h"

namespace game {

const char* GameStateName(GameState state) {
  for (const auto& e : TcEnumEntries(static_cast<GameState*>(nullptr)))
    if (e.value == state) return e.name.data();
  return "?";
}

}  // namespace game
