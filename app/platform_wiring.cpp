// The platform services of the desktop game: the local game service (profile, achievements and
// saved games under the data folder, or a cloud folder its settings name) and the in-game
// two-button question.
#include "app/app_hooks.h"
#include "game/ui/native_dialog_panel.h"
#include "platform/local_game_service.h"
#include "platform/services.h"

TC_APP_HOOK(Services, "platform") {
  auto* service = new platform::LocalGameService(ctx.dataDir);
  platform::Services::SetGameService(std::unique_ptr<platform::GameService>(service));
  platform::Services::SetDialog(std::make_unique<game::InGameDialogPresenter>());
  ctx.engine.SetReportSection("gameService", [service] {
    return nlohmann::json{{"signedIn", service->IsSignedIn()},
                          {"playerId", service->playerId()},
                          {"cloudDir", service->cloudDir().string()},
                          {"answersPending", service->answersPending()}};
  });
  // The services go before the engine does: their answers are scheduled on it.
  ctx.atExit.push_back([] { platform::Services::Reset(); });
}
