#pragma once
// Start-up wiring by phase, so each part of the program adds itself from its own file:
//   TC_APP_HOOK(Systems, "renderer") { ... ctx.engine.AddSystem(...); }
// Systems (window, renderer, physics, audio, interface) come first, then platform services,
// then the game. Hooks of one phase run in the order of their names.
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/scene/engine.h"

namespace app {

enum class Phase { Systems = 0, Services = 1, Game = 2 };

struct AppContext {
  eng::Engine& engine;
  const Options& options;
  std::filesystem::path dataDir;
  // Run in reverse order when the program ends.
  std::vector<std::function<void()>> atExit;
};

using Hook = void (*)(AppContext&);
bool RegisterHook(Phase phase, const char* name, Hook hook);
void RunHooks(AppContext& ctx);

}  // namespace app

#define TC_APP_HOOK_CAT2(a, b) a##b
#define TC_APP_HOOK_CAT(a, b) TC_APP_HOOK_CAT2(a, b)
#define TC_APP_HOOK(PhaseName, Name)                                                                     \
  static void TC_APP_HOOK_CAT(tcAppHook_, __LINE__)(::app::AppContext & ctx);                          \
  [[maybe_unused]] static const bool TC_APP_HOOK_CAT(tcAppHookReg_, __LINE__) =                        \
      ::app::RegisterHook(::app::Phase::PhaseName, Name, &TC_APP_HOOK_CAT(tcAppHook_, __LINE__));     \
  static void TC_APP_HOOK_CAT(tcAppHook_, __LINE__)([[maybe_unused]] ::app::AppContext & ctx)
