/*
 * Gathers hooks in a list built on first use, so static initializers in other files can register
 * in whatever order they run, then calls a copy sorted by phase and name.
 */
#include "app/app_hooks.h"

#include <algorithm>
#include <tuple>

namespace app {

namespace {
struct Entry {
  Phase phase;
  std::string name;
  Hook hook;
};
std::vector<Entry>& Hooks() {
  static std::vector<Entry> hooks;
  return hooks;
}
}  // namespace

bool RegisterHook(Phase phase, const char* name, Hook hook) {
  Hooks().push_back({phase, name, hook});
  return true;
}

void RunHooks(AppContext& ctx) {
  auto hooks = Hooks();
  std::stable_sort(hooks.begin(), hooks.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.phase, a.name) < std::tie(b.phase, b.name);
  });
  for (auto& h : hooks) h.hook(ctx);
}

}  // namespace app
