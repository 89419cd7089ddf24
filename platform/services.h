#pragma once
// The live platform services of the running game. The program installs them at start-up; tests
// install scripted ones and reset everything between cases.
//
//   platform::Services::SetGameService(std::make_unique<platform::LocalGameService>(dataDir));
//   platform::Services::gameService().SignIn(...);
//
// Other platform parts keep their instances here too, by type:
//   platform::Services::Set<RemoteConfig>(std::make_unique<LocalRemoteConfig>(...));
//   platform::Services::Find<RemoteConfig>()   // null when none is installed
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/game_service.h"

namespace platform {

class DialogPresenter;

class Services {
 public:
  // The game service. When none was installed, an offline one (no data folder: nobody can sign
  // in, every saved-game request fails) is made on first use, with a log line.
  static GameService& gameService();
  static void SetGameService(std::unique_ptr<GameService> service);
  static bool hasGameService();

  // The presenter of the in-game two-button question; null when none is installed.
  static DialogPresenter* dialog();
  static void SetDialog(std::unique_ptr<DialogPresenter> presenter);

  template <class T> static void Set(std::unique_ptr<T> service) {
    std::shared_ptr<void> held(std::move(service));
    for (auto& e : Others())
      if (e.type == std::type_index(typeid(T))) {
        e.instance = std::move(held);
        return;
      }
    Others().push_back({std::type_index(typeid(T)), std::move(held)});
  }
  template <class T> static T* Find() {
    for (auto& e : Others())
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.instance.get());
    return nullptr;
  }

  // Drops every instance (and with them every answer still on its way). Run between tests.
  static void Reset();

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> instance;
  };
  static std::vector<Entry>& Others();
};

}  // namespace platform
