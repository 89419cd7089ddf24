// Signing in to the platform game service, its achievements screen, and the hooks for the native
// rating window and local notifications (which the desktop, like Android, does not have).
#include <ctime>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/services/achievements_controller.h"
#include "game/ui/achievements_panel.h"
#include "platform/services.h"

namespace game {

namespace {

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

platform::GameService& Service() { return platform::Services::gameService(); }

std::string LocalDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The local-notification operations only look at the start count on this platform.
void ReadStartCount() {
  if (Prefs().HasKey(Constants::START_COUNT_KEY)) (void)Prefs().GetInt(Constants::START_COUNT_KEY);
}

}  // namespace

void GameManager::ConfigureGameService() {
  platform::GameService& service = Service();
  service.Configure(platform::GameServiceConfig{.savedGamesEnabled = true});
  // The service's achievements screen is the game's own panel.
  service.SetAchievementsScreen([] { AchievementsPanel::Open(); });
}

void GameManager::SetUpLocalNotifications() {
  InitGame::RegisterLocalNotifications();
  InitGame::CancelAllLocalNotify();
}

void GameManager::SignInAtStartUp() {
  eng::PreferencesStore& prefs = Prefs();
  if (prefs.HasKey(Constants::WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY))
    eng::Log::Info("has key WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY and this is first start of the game");
  if (!prefs.HasKey(Constants::WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY)) {
    eng::Log::Info("login to google play");
    prefs.SetInt(Constants::WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY, 1);
    AutenticateInSocial();
  } else if (prefs.HasKey(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY) &&
             prefs.GetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY) == 1) {
    eng::Log::Info("login to google play (not first start of the game)");
    AutenticateInSocial();
  } else {
    eng::Log::Info("has key WAS_TRIED_TO_LOGIN_IN_SOCIAL_KEY and no key SHOULD_TO_LOGIN_IN_SOCIAL_KEY");
  }
}

void GameManager::AutenticateInSocial() {
  Service().SignIn([](platform::SignInResult result) {
    if (result != platform::SignInResult::Success) return;
    Prefs().SetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY, 1);
    eng::Log::Info("synced in gp synced ", LocalDateTime());
    if (GameManager* gm = GameManager::instance) gm->SyncOrInitGP();
  });
}

void GameManager::ShowAchievements() {
  if (Service().IsSignedIn()) {
    Service().ShowAchievements();
    return;
  }
  Service().SignIn([](platform::SignInResult result) {
    if (result != platform::SignInResult::Success) return;
    Prefs().SetInt(Constants::SHOULD_TO_LOGIN_IN_SOCIAL_KEY, 1);
    if (GameManager* gm = GameManager::instance) gm->SyncOrInitGP();
    AchievementsController::Instance().CheckAchievements();
    Service().ShowAchievements();
  });
}

// ---- Platform hooks -----------------------------------------------------------------------------

// The desktop has no native rating window; the game's own rating panel asks instead
// (CanShowNativeRatingWindow says so to the level).
void InitGame::ShowRatingIosPopup() {}

bool InitGame::CanShowNativeRatingWindow() { return false; }

void InitGame::RegisterLocalNotifications() { ReadStartCount(); }

void InitGame::CancelAllLocalNotify() { ReadStartCount(); }

void InitGame::SetShceduledNotify(const std::string&, const std::string&, int) { ReadStartCount(); }

}  // namespace game
