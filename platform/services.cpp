/*
 * Holds the installed services in function-local statics, each made on first use, so no caller
 * depends on the initialization order of globals. Installing a service destroys the one before it,
 * and references obtained earlier must not be used after that.
 */
#include "platform/services.h"

#include "engine/base/log.h"
#include "platform/dialog.h"
#include "platform/local_game_service.h"

namespace platform {

namespace {
std::unique_ptr<GameService>& GameServiceSlot() {
  static std::unique_ptr<GameService> service;
  return service;
}
std::unique_ptr<DialogPresenter>& DialogSlot() {
  static std::unique_ptr<DialogPresenter> presenter;
  return presenter;
}
}  // namespace

GameService& Services::gameService() {
  auto& slot = GameServiceSlot();
  if (!slot) {
    eng::Log::Warn("no game service was installed: using an offline one");
    // Kept in the slot, so later calls get the same object and hasGameService() is true from here
    // on.
    slot = std::make_unique<LocalGameService>(std::filesystem::path());
  }
  return *slot;
}

void Services::SetGameService(std::unique_ptr<GameService> service) { GameServiceSlot() = std::move(service); }

bool Services::hasGameService() { return GameServiceSlot() != nullptr; }

DialogPresenter* Services::dialog() { return DialogSlot().get(); }

void Services::SetDialog(std::unique_ptr<DialogPresenter> presenter) { DialogSlot() = std::move(presenter); }

std::vector<Services::Entry>& Services::Others() {
  static std::vector<Entry> others;
  return others;
}

// The next gameService() call after this installs a new offline service.
void Services::Reset() {
  GameServiceSlot().reset();
  DialogSlot().reset();
  Others().clear();
}

}  // namespace platform
