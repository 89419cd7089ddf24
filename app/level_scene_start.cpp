// A run started on a level scene ("--scene 1-3") plays that level as if it had been chosen in the
// level selector: the stored room and level are the started ones, so winning it scores it and
// opens the level after it (and not whichever level the store last held). An eliminator level
// ("--scene E7") is stored as the chosen eliminator level, so its result is kept as "e7".
#include <charconv>
#include <memory>

#include "app/app_hooks.h"
#include "engine/base/log.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/utils.h"

namespace {

bool ParseLevelScene(const std::string& name, int& room, int& level) {
  size_t dash = name.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= name.size()) return false;
  const char* b = name.data();
  auto r1 = std::from_chars(b, b + dash, room);
  auto r2 = std::from_chars(b + dash + 1, b + name.size(), level);
  return r1.ec == std::errc() && r1.ptr == b + dash && r2.ec == std::errc() && r2.ptr == b + name.size() &&
         room >= 1 && level >= 1 && level <= 20;
}

}  // namespace

// Runs after the "game" hook, whose first frame observer starts the manager (and with it the
// stored progress) when a run begins on another scene than the first.
TC_APP_HOOK(Game, "level-scene") {
  int room = 0, level = 0;
  eng::Engine& engine = ctx.engine;
  if (int eliminator = game::Utils::EliminatorLevelOfScene(ctx.options.scene)) {
    auto observer = std::make_shared<int>(0);
    *observer = engine.AddFrameObserver([&engine, observer, eliminator] {
      if (!game::GameManager::inited) return;
      engine.RemoveFrameObserver(*observer);
      engine.prefs().SetInt(game::Constants::CURRENT_LEVEL_ELIMINATOR_KEY, eliminator);
      engine.prefs().Save();
      eng::Log::Info("started on eliminator level ", eliminator);
    });
    return;
  }
  if (!ParseLevelScene(ctx.options.scene, room, level)) return;
  auto observer = std::make_shared<int>(0);
  *observer = engine.AddFrameObserver([&engine, observer, room, level] {
    if (!game::GameManager::inited) return;
    engine.RemoveFrameObserver(*observer);
    eng::PreferencesStore& prefs = engine.prefs();
    prefs.SetInt(game::Constants::CURRENT_ROOM_KEY, room);
    prefs.SetInt(game::Constants::CURRENT_LEVEL_KEY, level);
    prefs.Save();
    eng::Log::Info("started on level ", room, "-", level);
  });
}
