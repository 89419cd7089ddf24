/*
 * Runs the level selection screen, from the state of the buttons to the start of a level. Start
 * opens level 1 if needed, has InitButtonsHandler set up the buttons and count the pages, and then
 * places the strip, since the opening page depends on that count. A press passes through several
 * flags, stores the chosen level and starts it after a short delay. Going back and starting a
 * level exclude each other, and both end by destroying this component.
 */
#include "game/ui/eliminator_level_selector.h"

#include <algorithm>
#include <charconv>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/event_system.h"
#include "engine/ui/paged_snap_view.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/ui/level_button_controller.h"
#include "game/ui/panel_base.h"
#include "game/ui/shipped_scenes.h"
#include "platform/analytics.h"

namespace game {

TC_REGISTER_COMPONENT(EliminatorLevelSelector) {
  t.Field("_scrollSnapRect", &EliminatorLevelSelector::_scrollSnapRect)
      .Field("containerWithPages", &EliminatorLevelSelector::containerWithPages)
      .Field("lsAS", &EliminatorLevelSelector::lsAS)
      .Method("LevelButtonPressed", &EliminatorLevelSelector::LevelButtonPressedByName)
      .Method("BackButtonPressed", &EliminatorLevelSelector::BackButtonPressed);
}

namespace {

// The first delay counts from the button press and the next two from Start; the last is handed
// over when the fanfare plays.
constexpr float kStartLevelAfter = 0.2f;
constexpr float kChangingRoomSoundAt = 0.55f;
constexpr float kNextPageAt = 2.0f;
constexpr float kMenuMusicAfterSound = 5.55f;

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }

// The entire name must be a positive number: "12" passes, while "12a", "0" and an empty name fail.
// `level` may have been changed even when the result is false.
bool ParseLevelNumber(const std::string& name, int& level) {
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
  return ec == std::errc() && end == name.data() + name.size() && level > 0;
}

// The pages of levels, in order: active children tagged as pages.
template <typename F>
void ForEachPage(eng::SceneObject* container, F&& f) {
  if (!container) return;
  for (eng::Transform* child : container->transform().children()) {
    eng::SceneObject& page = child->gameObject();
    if (page.IsDestroyed() || !page.activeSelf() || page.tag() != EliminatorLevelSelector::kPageTag) continue;
    f(page);
  }
}

// The buttons of a page: the children of its first child.
template <typename F>
void ForEachButton(eng::SceneObject& page, F&& f) {
  // A page without children has no buttons; children after the first are not searched.
  const auto& children = page.transform().children();
  if (children.empty()) return;
  for (eng::Transform* b : children.front()->children())
    if (!b->gameObject().IsDestroyed()) f(b->gameObject());
}

}  // namespace

int EliminatorLevelSelector::OpeningPage(bool fromMainMenu, int firstOpened, int currentLevelKey, int pages) {
  // Rounds up to a page, then makes it zero-based: level 20 gives 39 / 20 - 1 = 0 and level 21
  // gives 40 / 20 - 1 = 1. With no level stored the result is -1, which the clamp lifts to 0.
  int page = fromMainMenu ? firstOpened : (std::max(currentLevelKey, 0) + kLevelsOnAPage - 1) / kLevelsOnAPage - 1;
  // The inner max keeps the upper bound from falling below 0 when there are no pages, as
  // std::clamp requires.
  return std::clamp(page, 0, std::max(pages - 1, 0));
}

LevelState EliminatorLevelSelector::ShownLevelState(int level) {
  auto state = static_cast<LevelState>(Prefs().GetInt(Utils::EliminatorLevelKey(level)));
  // Affects the result alone; the stored state is left as it is.
  if (state != LevelState::CLOSED && !SceneShipped(Utils::EliminatorSceneName(level))) return LevelState::CLOSED;
  return state;
}

void EliminatorLevelSelector::Awake() { GameManager::Instance(); }

void EliminatorLevelSelector::Start() {
  auto& prefs = Prefs();
  std::string first = Utils::EliminatorLevelKey(1);
  // Must precede InitButtonsHandler, which stores CLOSED for a level that has no key yet.
  if (!prefs.HasKey(first)) prefs.SetInt(first, static_cast<int>(LevelState::OPENED));
  InitButtonsHandler(nullptr);
  // With no level open, the last page of levels is used; if there are no pages this is -1, and
  // OpeningPage clamps it.
  if (_firstOpened < 0) _firstOpened = _pages - 1;

  GameManager& manager = GameManager::Instance();
  manager.gameState = GameState::LEVEL_SELECTOR;

  bool fromMenu = openedFromMainMenu;
  // The flag serves one visit; left set, it would make later visits ignore the level last chosen.
  openedFromMainMenu = false;
  int start = OpeningPage(fromMenu, _firstOpened, prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY), _pages);
  eng::PagedSnapView* view = _scrollSnapRect.Get();
  // One page more than was counted, for the coming-soon page that follows the levels.
  if (view) view->Init(_pages + 1, start);

  if (needToOpenNewLevelsComingSoon) {
    needToOpenNewLevelsComingSoon = false;
    // Blocks level presses and the arrow keys until the delayed glide begins.
    if (view) view->selfMoving = true;
    Invoke("_NextScreen", kNextPageAt, [this] {
      if (eng::PagedSnapView* strip = _scrollSnapRect.Get()) {
        strip->selfMoving = false;
        strip->GlideToPage(strip->currentPage() + 1);
      }
    });
    Invoke("_PlayChangingRoomSound", kChangingRoomSoundAt, [this] { _PlayChangingRoomSound(); });
  } else if (InitGame* root = Root()) {
    // Skipped when the fanfare is due, because _PlayChangingRoomSound then schedules the menu
    // music itself.
    root->PlayMusic(MusicType::MainMenu, false);
  }
  Invoke("_CanEnterALevel", Constants::PAUSE_BEFORE_ACTIVE_SCREEN, [this] { _canEnterALevel = true; });
  // Stored progress may change while the screen is open, and this redraws the buttons. OnDestroy
  // must remove the same callback, or it would outlive the component.
  NotificationCenter::getI().addCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                         Callback::Of(this, &EliminatorLevelSelector::InitButtonsHandler));
  prefs.Save();
  manager.SyncOrInitGP();
}

void EliminatorLevelSelector::OnDestroy() {
  NotificationCenter::getI().removeCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                            Callback::Of(this, &EliminatorLevelSelector::InitButtonsHandler));
}

// Runs from Start and again on each notification. Later runs update the buttons but leave
// _firstOpened and _pages as the first run set them.
void EliminatorLevelSelector::InitButtonsHandler(Sender) {
  eng::SceneObject* container = containerWithPages.Get();
  if (!container) {
    eng::Log::Warn("eliminator selector: no container of pages");
    return;
  }
  auto& prefs = Prefs();
  int page = 0;
  ForEachPage(container, [&](eng::SceneObject& pageObject) {
    ForEachButton(pageObject, [&](eng::SceneObject& button) {
      int level = 0;
      if (!ParseLevelNumber(button.name(), level)) {
        eng::Log::Warn("eliminator selector: the button \"", button.name(), "\" is not named by its level number; skipped");
        return;
      }
      std::string key = Utils::EliminatorLevelKey(level);
      // Missing keys are filled in before the state is read, so each numbered button ends up with
      // a stored state.
      if (!prefs.HasKey(key)) prefs.SetInt(key, static_cast<int>(LevelState::CLOSED));
      LevelState state = ShownLevelState(level);
      if (auto* look = button.GetComponent<LevelButtonController>()) look->SetLevelButton(0, level, state, true);
      // Counted among the pages, not among the container's children (skipped ones included).
      if (state == LevelState::OPENED && !_built) _firstOpened = page;
    });
    // Advances after the page's buttons are done, so `page` is zero-based inside the loop. If
    // levels 5 and 25 are both open, the later page wins and _firstOpened is 1.
    ++page;
  });
  if (!_built) _pages = page;
  _built = true;
}

eng::SceneObject* EliminatorLevelSelector::_FindButton(const std::string& name) const {
  eng::SceneObject* found = nullptr;
  ForEachPage(containerWithPages.Get(), [&](eng::SceneObject& page) {
    ForEachButton(page, [&](eng::SceneObject& button) {
      // The first match is kept, though the walk goes on through the remaining buttons.
      if (!found && button.name() == name) found = &button;
    });
  });
  return found;
}

void EliminatorLevelSelector::LevelButtonPressedByName(const std::string& buttonName) {
  if (eng::SceneObject* button = _FindButton(buttonName)) {
    LevelButtonPressed(button);
    return;
  }
  eng::Log::Warn("eliminator selector: no level button \"", buttonName, "\"");
}

void EliminatorLevelSelector::LevelButtonPressed(eng::SceneObject* button) {
  // Ignored during the opening pause, after an accepted press, or once the way back has begun.
  if (!button || _levelStarted || !_canEnterALevel || _isBackingToMainMenu) return;
  if (eng::PagedSnapView* view = _scrollSnapRect.Get(); view && (view->isGliding() || view->selfMoving)) return;
  int level = 0;
  // Checked before any flag is set, so a badly named button leaves the screen usable.
  if (!ParseLevelNumber(button->name(), level)) return;
  eng::Log::Info("level eliminator ", button->name(), " pressed");
  PlayButtonClick();
  _levelStarted = true;
  auto& prefs = Prefs();
  // OpeningPage reads this on the next visit to return to the same page.
  prefs.SetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY, level);
  Invoke("_StartLevelAfterPause", kStartLevelAfter, [this] { _StartLevelAfterPause(); });
  // Makes Update ignore the keyboard while the level is about to start.
  _isLoadingLevel = true;
  platform::Analytics::Get().CustomEvent("Eliminator Level Button", {{"level", level}});
  prefs.Save();
}

void EliminatorLevelSelector::_StartLevelAfterPause() {
  eng::Log::Info("start level after pause");
  GameManager::Instance().StartEliminatorLevel();
  eng::Destroy(this);
}

void EliminatorLevelSelector::BackButtonPressed() {
  // The counterpart of the check in LevelButtonPressed: once a level has been accepted, going back
  // is refused.
  if (_isBackingToMainMenu || _levelStarted) return;
  PlayButtonClick();
  _isBackingToMainMenu = true;
  std::string menu(Constants::SCENE_MAIN_MENU);
  // Without the root object there is no fade, and the scene is loaded directly.
  if (InitGame* root = Root()) root->FadeInFadeOutAndLoadScene(menu, nullptr);
  else eng::Engine::Get().scenes().LoadScene(menu);
  eng::Destroy(this);
}

void EliminatorLevelSelector::_PlayChangingRoomSound() {
  if (eng::SoundSource* fanfare = lsAS.Get()) fanfare->Play();
  if (InitGame* root = Root()) root->PlayMenuMusicAfterPause(kMenuMusicAfterSound);
}

void EliminatorLevelSelector::Update() {
  if (_isLoadingLevel) return;
  if (eng::Input::GetKeyDown(eng::Key::Escape)) {
    // Escape counts only in the selector state, but in any state it ends this frame's key
    // handling.
    if (GameManager::Instance().gameState == GameState::LEVEL_SELECTOR) BackButtonPressed();
    return;
  }
  eng::PagedSnapView* view = _scrollSnapRect.Get();
  if (!view || view->selfMoving || view->isDragging()) return;
  // Left wins when both arrows go down in the same frame.
  int step = eng::Input::GetKeyDown(eng::Key::Left) ? -1 : eng::Input::GetKeyDown(eng::Key::Right) ? 1 : 0;
  if (step != 0) view->GlideToPage(view->currentPage() + step);
}

}  // namespace game
