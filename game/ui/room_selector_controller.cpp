/*
 * Turns the saved room states into a paged strip of pictures, and turns taps, keys and buttons
 * into ways off the screen. Start fills the strip through InitRoomsHandler, which runs again on
 * each iCloud change notification, and it may queue the timed glide to the next room. LateUpdate
 * then polls input every frame and hands it to _CheckTouch or _Keys, which both end in RoomPressed
 * when a room can be entered. Every way out checks the raycaster through inputEnabled and the
 * _acted latch, so the first action that leaves blocks the later ones. The static members outlive
 * the component and carry the page to open across a scene change.
 */
#include "game/ui/room_selector_controller.h"

#include <charconv>
#include <string>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/paged_snap_view.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/core/utils.h"
#include "game/ui/panel_base.h"
#include "game/ui/room_picture_holder.h"
#include "game/ui/shipped_scenes.h"
#include "platform/analytics.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT(RoomSelectorController) {
  t.Field("_scrollSnapRect", &RoomSelectorController::_scrollSnapRect)
      .Field("containerWithMonsters", &RoomSelectorController::containerWithMonsters)
      .Field("rc", &RoomSelectorController::rc)
      .Field("buttonVideoBoss", &RoomSelectorController::buttonVideoBoss)
      .Field("roomControllerAS", &RoomSelectorController::roomControllerAS)
      .Method("RoomPressed", &RoomSelectorController::RoomPressed)
      .Method("BackButtonPressed", &RoomSelectorController::BackButtonPressed)
      .Method("PlayBossVideo", &RoomSelectorController::PlayBossVideo);
}

namespace {

// The first three delays count from Start and the fourth from the fanfare, so the hold on the menu
// music ends 0.55 + 5.55 = 6.1 after Start. The glide begins at 2.0 and input returns at 4.0,
// which leaves 2.0 for the glide to finish.
constexpr float kChangingRoomSoundAt = 0.55f;
constexpr float kNextScreenAt = 2.0f;
constexpr float kEnableDragAt = 4.0f;
constexpr float kMenuMusicAfterSound = 5.55f;
// Grey and solid: a see-through closed room let the menu's moon and hills show through its lock.
const eng::Color kClosedRoomColor{0.5f, 0.5f, 0.5f, 1.0f};

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
InitGame* Root() { return InitGame::Instance.Get(); }

// The whole name has to be a positive number: "12" gives 12, "12a" fails because parsing stops
// early, and "0" and "-3" fail the last test. A failed parse may still have written to room, so
// use it only after a true result.
bool ParseRoomNumber(const std::string& name, int& room) {
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), room);
  return ec == std::errc() && end == name.data() + name.size() && room > 0;
}

}  // namespace

// Level 1 stands for the whole room in the shipping check. The stored state is not touched, so a
// room saved as opened shows closed in a build without that scene and opens again in one that has
// it.
RoomState RoomSelectorController::ShownRoomState(int room) {
  auto state = static_cast<RoomState>(Prefs().GetInt(Utils::RoomKey(room)));
  if (state != RoomState::CLOSED && !LevelShipped(room, 1)) return RoomState::CLOSED;
  return state;
}

// With no raycaster bound, input counts as enabled and _SetInput changes nothing.
bool RoomSelectorController::inputEnabled() const {
  eng::GraphicRaycaster* receiver = rc.Get();
  return !receiver || receiver->enabled();
}

void RoomSelectorController::_SetInput(bool on) {
  if (eng::GraphicRaycaster* receiver = rc.Get()) receiver->SetEnabled(on);
}

// Pages count from zero and rooms from one, so callers add 1 to get the room. A missing view reads
// as page 0.
int RoomSelectorController::_CurrentPage() const {
  eng::PagedSnapView* view = _scrollSnapRect.Get();
  return view ? view->currentPage() : 0;
}

// The strip is built before the glide is queued, because InitRoomsHandler sets the page that
// _NextScreen moves on from.
void RoomSelectorController::Start() {
  GameManager& manager = GameManager::Instance();
  manager.bossLevelWasReseted = false;
  InitRoomsHandler(nullptr);
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = false;
  Prefs().Save();
  // _CheckTouch and _Keys wait for this flag before they enter a room; the back button and the
  // boss film do not.
  Invoke("_CanEnterARoom", Constants::PAUSE_BEFORE_ACTIVE_SCREEN, [this] { __canEnterARoom = true; });

  if (needShiftToNextRoom) {
    // The player has just finished the room the strip opens on: it moves on by itself.
    if (InitGame* root = Root()) root->dontStartMusicWhenValidation = true;
    // This flag stops taps and keys in LateUpdate until _NextScreen clears it at 2.0. The
    // raycaster, switched off below, stays off until 4.0, so the player cannot interrupt the
    // glide.
    __selfMoving = true;
    if (eng::PagedSnapView* view = _scrollSnapRect.Get()) view->selfMoving = true;
    _SetInput(false);
    Invoke("_PlayChangingRoomSound", kChangingRoomSoundAt, [this] { _PlayChangingRoomSound(); });
    Invoke("_NextScreen", kNextScreenAt, [this] { _NextScreen(); });
    Invoke("enableDrag", kEnableDragAt, [this] {
      _SetInput(true);
      if (eng::PagedSnapView* view = _scrollSnapRect.Get()) view->selfMoving = false;
    });
  }

  // LateUpdate answers Escape only in this state.
  manager.gameState = GameState::ROOM_SELECTOR;
  // OnDestroy removes this callback with the same object and method, so change the two together.
  NotificationCenter::getI().addCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                         Callback::Of(this, &RoomSelectorController::InitRoomsHandler));
  manager.SyncOrInitGP();
}

void RoomSelectorController::OnDestroy() {
  // The selector can go before the delayed call in _PlayChangingRoomSound has lifted the hold, so
  // it is lifted here as well.
  if (InitGame* root = Root()) root->dontStartMusicWhenValidation = false;
  if (eng::Engine* engine = eng::Engine::TryGet()) engine->resources().UnloadUnused();
  NotificationCenter::getI().removeCallback(Constants::ICLOUD_CHANGED_NOTIFY,
                                            Callback::Of(this, &RoomSelectorController::InitRoomsHandler));
}

// Refreshes the look of the rooms on every call but places the strip only once, so a cloud change
// does not move the player to another page.
void RoomSelectorController::InitRoomsHandler(Sender) {
  eng::SceneObject* container = containerWithMonsters.Get();
  if (!container) {
    eng::Log::Warn("room selector: no container of rooms");
    return;
  }
  auto& prefs = Prefs();
  int count = 0;
  for (eng::Transform* child : container->transform().children()) {
    eng::SceneObject& room = child->gameObject();
    // Pages skipped here are left out of count; the announcement page is added back as the + 1 in
    // Init.
    if (room.IsDestroyed() || !room.activeSelf() || room.name() == kNewLevelsComingName) continue;
    int number = 0;
    if (!ParseRoomNumber(room.name(), number)) {
      eng::Log::Warn("room selector: the page \"", room.name(), "\" is not named by its room number; skipped");
      continue;
    }
    std::string key = Utils::RoomKey(number);
    // Only a missing key is written, so a state that is already stored survives the refresh.
    if (!prefs.HasKey(key)) prefs.SetInt(key, static_cast<int>(RoomState::CLOSED));
    SetRoomState(room, ShownRoomState(number), number);
    ++count;
  }
  GameManager::Instance().totalRoomsCount = count;
  // The flag is set only once a view has been found, so without one the next call tries again.
  if (snapInited) return;

  // The saved room is one-based, so room 3 opens page 2. The page kept for the return from a film
  // is already zero-based and is used as it is.
  int startPage = prefs.GetInt(Constants::CURRENT_ROOM_KEY) - 1;
  if (openingFromVideo) {
    startPage = roomNeedToOpenFromVideo;
    openingFromVideo = false;
    roomNeedToOpenFromVideo = 0;
  }
  if (eng::PagedSnapView* view = _scrollSnapRect.Get()) {
    // Five numbered rooms give six pages, the last one being the announcement.
    view->Init(count + 1, startPage);
    snapInited = true;
  }
}

void RoomSelectorController::SetRoomState(eng::SceneObject& room, RoomState state, int roomNumber) {
  auto* image = room.GetComponent<eng::Image>();
  auto* holder = room.GetComponent<RoomPictureHolder>();
  if (image && holder) {
    // Any state other than CLOSED or PASSED takes the opened picture.
    eng::SpriteRef sprite = state == RoomState::CLOSED   ? holder->closedSprite
                            : state == RoomState::PASSED ? holder->completedSprite
                                                         : holder->openedSprite;
    // Without a sprite for this state the old picture and size stay, but the colour below still
    // changes.
    if (sprite) {
      if (auto* rect = room.GetComponent<eng::RectTransform>()) {
        // The rectangle follows the new sprite, as the three pictures may differ in size. With k
        // at 0.5, a 400 by 300 sprite gets 200 by 150.
        float k = eng::Image::CanvasUnitsPerPixel(*sprite);
        rect->sizeDelta = {static_cast<float>(sprite->w) * k, static_cast<float>(sprite->h) * k};
      }
      image->sprite = sprite;
    }
    // Closed rooms are grey; a room that opens (a cloud merge) shows in full again.
    image->color = state == RoomState::CLOSED ? kClosedRoomColor : eng::Color::White();
  }
  // PASSED_4 is the level state that the win panel rewards with a medal. Only the image is
  // switched, so the medal object can be found again on the next refresh.
  if (eng::Transform* medal = room.transform().Find("medal"))
    if (auto* medalImage = medal->gameObject().GetComponent<eng::Image>())
      medalImage->SetEnabled(Utils::CheckStateLevelsOfRoom(std::to_string(roomNumber), LevelState::PASSED_4));
}

void RoomSelectorController::LateUpdate() {
  eng::PagedSnapView* view = _scrollSnapRect.Get();
  // A release counts as a tap only while the strip is at rest, so that swiping or gliding does not
  // enter a room.
  if (view && !view->isGliding() && !view->isDragging() && !__selfMoving && inputEnabled()) {
    if (platform::Profile::Get().isMobile) {
      if (eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Ended)
        _CheckTouch(eng::Input::GetTouch(0).position);
    } else if (eng::Input::GetMouseButtonUp(0)) {
      _CheckTouch(eng::Input::mousePosition());
    }
  }
  // Escape comes first and excludes _Keys, so one frame cannot both go back and enter a room.
  if (eng::Input::GetKeyDown(eng::Key::Escape) && GameManager::Instance().gameState == GameState::ROOM_SELECTOR &&
      inputEnabled())
    BackButtonPressed();
  else if (view && !__selfMoving && inputEnabled() && !view->isDragging() && !_acted)
    _Keys(*view);

  if (eng::SceneObject* button = buttonVideoBoss.Get()) {
    int room = _CurrentPage() + 1;
    // Checked every frame so that the button follows swipes and cloud changes. The count keeps out
    // the announcement page: with five rooms, page 5 would be room 6.
    bool passed = room <= GameManager::Instance().totalRoomsCount && ShownRoomState(room) == RoomState::PASSED;
    if (button->activeSelf() != passed) button->SetActive(passed);
  }
}

void RoomSelectorController::_Keys(eng::PagedSnapView& view) {
  // The arrows (and a pad's shoulders, which stand for them) turn the pages.
  int step = eng::Input::GetKeyDown(eng::Key::Left) ? -1 : eng::Input::GetKeyDown(eng::Key::Right) ? 1 : 0;
  if (step != 0) {
    view.GlideToPage(view.currentPage() + step);
    return;
  }
  // Return or Space enters the room shown, as a tap on it would, unless the keys picked a button.
  bool submit = eng::Input::GetKeyDown(eng::Key::Return) || eng::Input::GetKeyDown(eng::Key::Space);
  if (!submit || view.isGliding() || !__canEnterARoom || eng::UiEventSystem::FocusedNow()) return;
  eng::SceneObject* container = containerWithMonsters.Get();
  int page = _CurrentPage();
  // The last page holds no room: with six children, page 5 gives 5 + 1 = 6 and stops here.
  if (container && page + 1 == static_cast<int>(container->transform().children().size())) return;
  RoomState state = ShownRoomState(page + 1);
  if (state == RoomState::OPENED || state == RoomState::PASSED) RoomPressed();
}

void RoomSelectorController::_CheckTouch(eng::Vec2 screen) {
  if (!inputEnabled() || !__canEnterARoom || _acted) return;
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  eng::Vec2 world = camera->ScreenToWorld(screen);
  // The tap area is fixed in the world and its edges are excluded, so a tap at exactly x = 4
  // misses.
  if (!(world.x > kTapMinX && world.x < kTapMaxX && world.y > kTapMinY && world.y < kTapMaxY)) return;
  eng::SceneObject* container = containerWithMonsters.Get();
  int page = _CurrentPage();
  if (container && page + 1 == static_cast<int>(container->transform().children().size())) return;
  RoomState state = ShownRoomState(page + 1);
  if (state == RoomState::OPENED || state == RoomState::PASSED) RoomPressed();
}

void RoomSelectorController::RoomPressed() {
  if (!inputEnabled() || _acted) return;
  _acted = true;
  int room = _CurrentPage() + 1;
  PlayButtonClick();
  // The room is stored before the notification goes out, so a listener that reads this key finds
  // the new room.
  Prefs().SetInt(Constants::CURRENT_ROOM_KEY, room);
  NotificationCenter::getI().postNotification(Constants::ROOM_OPENED_NOTIFY, &gameObject());
  Prefs().Save();
  platform::Analytics::Get().CustomEvent("Open Level Pack", {{"pack", room}});
  eng::Destroy(this);
}

void RoomSelectorController::BackButtonPressed() {
  if (!inputEnabled() || _isBackingToMainMenu || _acted) return;
  _acted = true;
  PlayButtonClick();
  _isBackingToMainMenu = true;
  NotificationCenter::getI().postNotification(Constants::BACK_TO_MAIN_MENU_NOTIFY, &gameObject());
  eng::Destroy(this);
}

void RoomSelectorController::PlayBossVideo() {
  if (!inputEnabled() || _acted) return;
  // This test comes before _acted is set, so a missing film leaves the selector usable.
  if (!SceneShipped(Constants::SCENE_VIDEO_BOSS)) {
    // The boss films come with a later build: the selector stays as it is.
    PlayButtonClick();
    eng::Log::Warn("room selector: the boss film (scene ", Constants::SCENE_VIDEO_BOSS,
                   ") is not in this build; staying on the rooms");
    return;
  }
  _acted = true;
  InitGame* root = Root();
  if (root) root->dontStartMusicWhenValidation = true;
  PlayButtonClick();
  GameManager::Instance().gameState = GameState::VIDEO_BOSS;
  if (root) {
    root->StopMusicDelay();
    if (eng::SoundSource* music = root->musicAS.Get()) music->Stop();
  }
  int page = _CurrentPage();
  // On page 2 the film is for boss 3, while the page kept for the return stays 2. Clearing
  // needShiftToNextRoom keeps the strip from gliding on by itself after the film.
  VideoBossStatics::currentBoss = page + 1;
  VideoBossStatics::fromLevel = false;
  openingFromVideo = true;
  roomNeedToOpenFromVideo = page;
  needShiftToNextRoom = false;
  platform::Analytics::Get().CustomEvent("Play Boss Video", {{"boss", Prefs().GetInt(Constants::CURRENT_ROOM_KEY)}});
  // Without the application root there is nothing to run the fade, so the scene is loaded
  // directly.
  if (root) root->FadeInFadeOutAndLoadScene(std::string(Constants::SCENE_VIDEO_BOSS), nullptr);
  else eng::Engine::Get().scenes().LoadScene(std::string(Constants::SCENE_VIDEO_BOSS));
}

void RoomSelectorController::_PlayChangingRoomSound() {
  if (eng::SoundSource* fanfare = roomControllerAS.Get()) fanfare->Play();
  // The hold is lifted after the same delay that is passed to PlayMenuMusicAfterPause below;
  // change them together.
  Invoke("_ClearDontStartMusic", kMenuMusicAfterSound, [] {
    if (InitGame* root = Root()) root->dontStartMusicWhenValidation = false;
  });
  if (InitGame* root = Root()) root->PlayMenuMusicAfterPause(kMenuMusicAfterSound);
}

void RoomSelectorController::_NextScreen() {
  __selfMoving = false;
  // From the last room this step lands on the announcement page.
  if (eng::PagedSnapView* view = _scrollSnapRect.Get()) view->GlideToPage(view->currentPage() + 1);
}

}  // namespace game
