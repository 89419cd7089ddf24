// The window, the renderer and the interface's event system, wired into the game at start-up.
#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/input/sdl_input_source.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

TC_APP_HOOK(Systems, "render") {
  eng::RenderOptions ro;
  ro.headless = ctx.options.headless;
  ro.fullscreen = ctx.options.fullscreen;
  // Content without an icon.png is accepted: ro.icon then keeps its default.
  if (auto icon = ctx.engine.resources().Resolve("icon.png")) ro.icon = *icon;
  auto& renderer = ctx.engine.AddSystem(std::make_unique<eng::RenderSystem>(ro));
  if (!renderer.headless()) ctx.engine.AddInputSource(std::make_unique<eng::SdlInputSource>());
  ctx.engine.AddSystem(std::make_unique<eng::UiEventSystem>());

  app::SetScreenshotFunction([&renderer](const std::filesystem::path& file) { return renderer.Screenshot(file); });
  // The screenshot function is a static that outlives the engine, yet it holds a reference to a
  // system the engine owns. Emptying it here happens before RunGame returns and destroys the
  // engine.
  ctx.atExit.push_back([] { app::SetScreenshotFunction(nullptr); });
}
