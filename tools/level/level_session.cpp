/*
 * Runs the real game without a window, frame by frame, for the level tools. Boot sets up the
 * engine, in-memory services and a temporary data folder and runs until the game is ready;
 * StartLevel must come after it and runs until the wanted scene has loaded. A scene listener notes
 * that frame as the level's start, and queued input is held back until then. Frame hands over the
 * input that is due and advances the engine by one step; the game's process-wide state is reset at
 * both ends of a session, so two sessions cannot live side by side in one process.
 */
#include "tools/level/level_session.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "app/app_hooks.h"
#include "app/command_line.h"
#include "engine/base/rng.h"
#include "engine/render/camera.h"
#include "engine/render/device_facts.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "game/animation/animations_storage.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/level_controller_base.h"
#include "game/core/loading_screen_controller.h"
#include "game/core/notification_center.h"
#include "game/core/reset_for_tests.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/screen_links.h"
#include "game/core/utils.h"
#include "game/level/cannon_controller.h"
#include "game/level/hands_tutorial_controller.h"
#include "game/level/level_controller.h"
#include "game/level/tutorial_hand_controller.h"
#include "game/services/achievements_controller.h"
#include "game/services/localization.h"
#include "platform/analytics.h"
#include "platform/profile.h"
#include "platform/remote_config.h"
#include "platform/scripted_game_service.h"
#include "platform/services.h"

namespace tools::level {

namespace fs = std::filesystem;

// A level given by file is named after it without folder and last extension: "levels/3-12.json"
// gives "3-12".
std::string LevelRef::Name() const {
  if (!scene.empty()) return scene;
  return file.stem().string();
}

void ResetGameSingletons() {
  game::ResetGameCoreForTests();
  game::LevelController::skipNextBreakStep = false;
  eng::SpriteLibrary::Reset();
  platform::Analytics::ResetForTests();
  platform::Services::Reset();
  platform::Profile::Reset();
}

namespace {

// "3-12" -> room 3, level 12.
bool ParseLevelName(const std::string& name, int& room, int& level) {
  // Both numbers must fill their side of the dash completely, so "3-12b" is refused, and so is
  // "3-21", as levels end at 20. A refused name is not an error: StartLevel then loads it as a
  // plain scene. The two outputs may have been written even when the result is false.
  size_t dash = name.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= name.size()) return false;
  const char* b = name.data();
  auto r1 = std::from_chars(b, b + dash, room);
  auto r2 = std::from_chars(b + dash + 1, b + name.size(), level);
  return r1.ec == std::errc() && r1.ptr == b + dash && r2.ec == std::errc() && r2.ptr == b + name.size() &&
         room >= 1 && level >= 1 && level <= 20;
}

fs::path MakeDataDir() {
  std::string pattern = (fs::temp_directory_path() / "tumbo-level-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself and creates the folder, so `pattern` holds the
  // real name afterwards. An empty path tells Boot that it failed.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

LevelSession::LevelSession(SessionOptions options) : options_(std::move(options)) {}

LevelSession::~LevelSession() {
  // The exit hooks run last-added first, while the engine they may need still exists. The context
  // goes before the engine it was built from, and the data folder last, once nothing here uses it.
  // The error code keeps a failed removal from throwing out of a destructor. Children forked by
  // the search leave through _exit and never come here, so they do not delete the folder under the
  // others.
  if (context_)
    for (auto it = context_->atExit.rbegin(); it != context_->atExit.rend(); ++it) (*it)();
  context_.reset();
  engine_.reset();
  ResetGameSingletons();
  std::error_code ec;
  if (!dataDir_.empty()) fs::remove_all(dataDir_, ec);
}

bool LevelSession::Boot(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!fs::is_regular_file(options_.content / "project.json"))
    return fail("no game content in " + options_.content.string() + " (build it, or pass --content DIR)");
  dataDir_ = MakeDataDir();
  if (dataDir_.empty()) return fail("cannot make a temporary data folder");

  // Leftovers of an earlier session go first, then the seed is set before the engine exists, so
  // that runs with the same seed draw the same numbers from the start.
  ResetGameSingletons();
  eng::Log::Reset();
  eng::Log::SetStderrLevel(options_.stderrLevel);
  eng::Rng::ResetGlobal(options_.seed);

  appOptions_ = std::make_unique<app::Options>();
  appOptions_->headless = true;
  appOptions_->audio = "null";
  appOptions_->seed = options_.seed;
  appOptions_->contentDir = options_.content;
  appOptions_->dataDir = dataDir_;

  engine_ = std::make_unique<eng::Engine>(eng::EngineOptions{.headless = true, .contentRoot = options_.content});
  engine_->screen().width = appOptions_->windowWidth;
  engine_->screen().height = appOptions_->windowHeight;
  context_ = std::make_unique<app::AppContext>(app::AppContext{*engine_, *appOptions_, dataDir_, {}});
  app::RunHooks(*context_);

  // Services that keep everything in memory: no profile, no cloud, no analytics file.
  auto service = std::make_unique<platform::ScriptedGameService>();
  // Set before the service is handed over, as the pointer is moved away on the next line. With
  // sign-in failing, no player is signed in.
  service->signInResult = platform::SignInResult::Failure;
  platform::Services::SetGameService(std::move(service));
  platform::RemoteConfig::Install(std::make_unique<platform::ScriptedRemoteConfig>());
  platform::Analytics::Install(std::make_unique<platform::RecordingAnalytics>());
  engine_->SetReportSection("gameService", [] { return nlohmann::json{{"signedIn", false}}; });

  // Stays quiet during the boot, while levelName_ is empty. The first load of the wanted scene is
  // the one noted; a later reload does not set the level's clock back.
  loadedListener_ = engine_->scenes().AddLoadedListener([this](const std::string& name) {
    if (levelStartFrame_ < 0 && !levelName_.empty() && name == levelName_) levelStartFrame_ = engine_->time().frameCount;
  });

  engine_->scenes().LoadScene(0);
  // Ready means that the application root exists, the game manager is set up, no scene is waiting
  // to load, the loading screen has stopped fading and at least 10 frames have passed.
  auto booted = [this] {
    auto* root = game::InitGame::Instance.Get();
    if (!root || !game::GameManager::inited || engine_->scenes().hasPending()) return false;
    if (auto* screen = root->loadingScreenController.Get(); screen && screen->fading()) return false;
    return engine_->time().frameCount >= 10;
  };
  if (!RunUntil(booted, 20 * kFps)) return fail("the game did not start (no application root after 20 s)");
  return true;
}

bool LevelSession::StartLevel(const LevelRef& ref, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!engine_) return fail("the game was not started");
  // Arms the listener again, which ignores loads while a start frame is set, and drops input
  // queued for an earlier level.
  levelStartFrame_ = -1;
  queued_.clear();
  if (!ref.file.empty()) {
    std::ifstream in(ref.file);
    if (!in) return fail("scene file " + ref.file.string() + " cannot be read");
    try {
      // The listener compares names, so this must be the scene name given in the file; the file's
      // own name serves when it gives none.
      levelName_ = nlohmann::json::parse(in).value("scene", ref.Name());
    } catch (const nlohmann::json::exception& e) {
      return fail(ref.file.string() + ": " + e.what());
    }
    engine_->scenes().LoadSceneFile(ref.file);
  } else {
    levelName_ = ref.scene;
    int room = 0, number = 0;
    if (ParseLevelName(ref.scene, room, number)) {
      // As the selectors leave it: the chosen room and level, then the start.
      eng::PreferencesStore& prefs = engine_->prefs();
      prefs.SetInt(game::Constants::CURRENT_ROOM_KEY, room);
      prefs.SetInt(game::Constants::CURRENT_LEVEL_KEY, number);
      prefs.Save();
      game::NotificationCenter::getI().postNotification(game::Constants::START_LEVEL_NOTIFY, nullptr);
    } else {
      // An eliminator level is stored as the chosen one, so that its win is scored as its own.
      if (int e = game::Utils::EliminatorLevelOfScene(ref.scene)) {
        engine_->prefs().SetInt(game::Constants::CURRENT_LEVEL_ELIMINATOR_KEY, e);
        engine_->prefs().Save();
      }
      engine_->scenes().LoadScene(ref.scene);
    }
  }
  auto in = [this] { return levelStartFrame_ >= 0; };
  if (!RunUntil(in, 20 * kFps)) {
    std::string why = "level " + levelName_ + " did not load";
    // Searched from the end, so that the latest error in the log is the one added to the message.
    for (auto it = eng::Log::Lines().rbegin(); it != eng::Log::Lines().rend(); ++it)
      if (it->level == eng::LogLevel::Error) {
        why += ": " + it->text;
        break;
      }
    return fail(why);
  }
  if (!level()) return fail("scene " + levelName_ + " has no LevelController");
  return true;
}

// Asks before every frame and once more after the last, so a condition that already holds costs no
// frame and one met by the last frame still counts. The limit is in frames, not in time on the
// clock.
bool LevelSession::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

// Frame 0 is the one in which the scene loaded; -1 means that no level has started.
long LevelSession::levelFrame() const {
  if (levelStartFrame_ < 0 || !engine_) return -1;
  return engine_->time().frameCount - levelStartFrame_;
}

void LevelSession::Queue(long frame, eng::InputEvent::Type type, eng::Vec2 world) {
  eng::InputEvent e{type};
  e.button = 0;
  e.position = world;
  // The `true` marks the position as a world point. It is turned into screen coordinates when the
  // event falls due, so it fits the camera of that moment.
  queued_.push_back({frame, e, true});
}

// Queues a whole drag that ends at the given frame. The press comes kDragFrames earlier, so a
// release nearer than that has its overdue events handed over together. With the muzzle at x = 0,
// the target at 10 and, say, four drag frames, the press is at 8 and the moves at 8.5, 9 and 9.5.
// Without a cannon the press is on the target itself.
void LevelSession::QueueRelease(long releaseFrame, eng::Vec2 target) {
  // The press lands a little short of the target, on the line from the cannon, and the drag
  // runs out to it.
  eng::Vec2 from = target;
  if (game::CannonController* c = cannon()) {
    eng::Vec2 muzzle = c->MuzzlePosition().xy();
    from = eng::Vec2::Lerp(muzzle, target, 0.8f);
  }
  long press = releaseFrame - kDragFrames;
  Queue(press, eng::InputEvent::MouseMove, from);
  Queue(press, eng::InputEvent::MouseDown, from);
  for (int k = 1; k < kDragFrames; ++k)
    Queue(press + k, eng::InputEvent::MouseMove, eng::Vec2::Lerp(from, target, static_cast<float>(k) / kDragFrames));
  // The move is queued before the release, so that the pointer is on the target when the button
  // goes up.
  Queue(releaseFrame, eng::InputEvent::MouseMove, target);
  Queue(releaseFrame, eng::InputEvent::MouseUp, target);
}

// Takes two frames: the press in the given one and the release in the next.
void LevelSession::QueueTap(long frame, eng::Vec2 world) {
  Queue(frame, eng::InputEvent::MouseMove, world);
  Queue(frame, eng::InputEvent::MouseDown, world);
  Queue(frame + 1, eng::InputEvent::MouseUp, world);
}

void LevelSession::Frame() {
  const long next = nextFrame();
  if (!queued_.empty() && levelStartFrame_ >= 0) {
    eng::Camera* camera = eng::Camera::main();
    // Events still to come stay in front and the due ones gather at the back, both in the order
    // queued; a plain partition could put a release before its press. Events whose frame has
    // passed count as due too.
    auto due = std::stable_partition(queued_.begin(), queued_.end(), [next](const Queued& q) { return q.frame > next; });
    for (auto it = due; it != queued_.end(); ++it) {
      eng::InputEvent e = it->event;
      if (it->world) {
        // Without a main camera the point cannot be converted; the event is skipped and removed
        // with the others below.
        if (!camera) continue;
        e.position = camera->WorldToScreen(e.position);
      }
      engine_->InjectInput(e);
    }
    queued_.erase(due, queued_.end());
  }
  // Comes after the input, so that this very frame sees it.
  engine_->Frame();
}

game::LevelController* LevelSession::level() const { return game::LevelController::levelController.Get(); }

game::CannonController* LevelSession::cannon() const {
  game::LevelController* l = level();
  return l ? l->_cannonScript.Get() : nullptr;
}

bool LevelSession::tutorial() const {
  game::LevelController* l = level();
  return l && l->tutorialLevel;
}

// Returns the first hand that can be tapped now. Tutorials whose index points at no hand are
// passed over, as are hands that are inactive or already _isExposed. Null means that nothing can
// be tapped yet.
game::TutorialHandController* LevelSession::currentHand() const {
  if (!engine_) return nullptr;
  for (game::HandsTutorialController* hands : engine_->world().FindObjectsOfType<game::HandsTutorialController>()) {
    if (hands->_currentHand < 0 || hands->_currentHand >= static_cast<int>(hands->_hands.size())) continue;
    game::TutorialHandController* hand = hands->_hands[static_cast<size_t>(hands->_currentHand)].Get();
    if (hand && hand->gameObject().activeInHierarchy() && !hand->_isExposed) return hand;
  }
  return nullptr;
}

}  // namespace tools::level
