// The game's part of the start-up: the services it reads (remote configuration, analytics), the
// command line's language and device class, the run report's game sections, and the start from
// another scene than the first.
#include <memory>

#include "app/app_hooks.h"
#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/render/sprite_sheet.h"
#include "game/core/game_manager.h"
#include "game/core/notification_center.h"
#include "game/services/localization.h"
#include "platform/analytics.h"
#include "platform/remote_config.h"

namespace {
// content/settings.json: { "analytics": { "enabled": true } }; on unless switched off there.
bool AnalyticsEnabled(eng::Engine& engine) {
  if (!engine.resources().Exists("settings.json")) return true;
  std::string error;
  auto doc = engine.resources().LoadJson("settings.json", &error);
  if (!doc) {
    eng::Log::Warn(error);
    return true;
  }
  auto it = doc->find("analytics");
  if (it == doc->end() || !it->is_object()) return true;
  return it->value("enabled", true);
}
}  // namespace

TC_APP_HOOK(Game, "game") {
  eng::Engine& engine = ctx.engine;
  const app::Options& options = ctx.options;

  game::Localization::languageOverride = options.lang;
  if (!options.lang.empty() && !game::Localization::IsListedLanguage(options.lang))
    eng::Log::Warn("--lang ", options.lang, " is not a language of the game: English is used");
  game::GameManager::forceLowDevice = options.lowDevice;
  // Scenes name their sprites from the numbered sheets of the device's class, loaded on first
  // use: the sharp ones are the very sheets the clips use, so they are decoded once.
  // Content without sharp sheets (small test folders) gets the small ones everywhere.
  bool low = game::GameManager::IsLowDevice(eng::DeviceFacts::Get()) || !engine.resources().Exists("atlasHD-0.json");
  eng::SpriteLibrary::Get().AddNumberedSheets(low ? "atlasSD-" : "atlasHD-", 10);
  game::GameManager::startedSceneFile = options.sceneFile;

  platform::RemoteConfig::Install(std::make_unique<platform::LocalRemoteConfig>(ctx.dataDir));
  platform::Analytics::Install(
      std::make_unique<platform::JsonLinesAnalytics>(ctx.dataDir / "analytics.jsonl", AnalyticsEnabled(engine)));

  engine.SetReportSection("gameState", []() -> nlohmann::json {
    if (!game::GameManager::instance) return nullptr;
    return game::GameStateName(game::GameManager::instance->gameState);
  });
  engine.SetReportSection("notifications", [] {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, count] : game::NotificationCenter::getI().postCounts()) out[name] = count;
    return out;
  });
  engine.SetReportSection("analytics", [] { return platform::Analytics::Get().EventsJson(); });

  // A run started from another scene goes through the first one: once the started scene is in,
  // the manager's first request reloads the first scene (which brings the root) and then the
  // started scene. A started scene that could not be loaded leaves the ordinary start.
  if (!options.scene.empty() || !options.sceneFile.empty()) {
    auto observer = std::make_shared<int>(0);
    *observer = engine.AddFrameObserver([&engine, observer] {
      engine.RemoveFrameObserver(*observer);
      if (game::GameManager::inited) return;
      if (engine.scenes().ActiveSceneName().empty()) engine.scenes().LoadScene(0);
      else game::GameManager::Instance();
    });
  }
}
