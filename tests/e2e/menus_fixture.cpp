/*
 * Runs the game without a window on a mirror of its content and lets a test act as the player.
 * Each test starts by clearing the state that outlives an engine, then sets the device facts,
 * builds the engine and installs scripted services; only after that may StartGame load the first
 * scene. Clicks and keys are fed in as input or called on the button, and time moves only when
 * frames are run. The mirror is shared by the tests of a run, so scenes added or taken away are
 * put back at the end.
 */
#include "menus_fixture.h"

#include <fstream>

#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/input/input_event.h"
#include "engine/render/device_facts.h"
#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "game/animation/animations_storage.h"
#include "game/core/constants.h"
#include "game/core/level_controller_base.h"
#include "game/core/reset_for_tests.h"
#include "game/core/notification_center.h"
#include "game/core/scene_relay_controller.h"
#include "game/core/screen_links.h"
#include "game/services/achievements_controller.h"
#include "game/services/localization.h"
#include "game/ui/main_menu_controller.h"
#include "game/ui/options_panel_controller.h"
#include "game/ui/room_selector_controller.h"
#include "platform/dialog.h"
#include "platform/link_opener.h"
#include "platform/link_settings.h"
#include "platform/profile.h"
#include "platform/remote_config.h"
#include "platform/services.h"
#include "support/engine_fixture.h"

namespace menus_testing {

namespace fs = std::filesystem;

namespace {

// Clears what is held in statics and so survives the engine. It runs before a test, against
// leftovers, and after it, so that the next one starts from nothing. It also drops the device
// facts, so SetUp must set its own afterwards.
void ResetEverything() {
  game::ResetGameCoreForTests();
  game::RoomSelectorController::ResetStaticsForTests();
  game::MainMenuController::ResetStaticsForTests();
  game::OptionsPanelController::Instance.Reset();
  platform::Services::Reset();
  platform::Profile::Reset();
  platform::ResetLinks();
  platform::ResetLinkLauncher();
  eng::DeviceFacts::ClearOverride();
}

// Every file of the built content, hard-linked (copied where links cannot be made) into a folder
// of its own, once per run.
struct Mirror {
  testing_support::TempDir dir;
  fs::path root;
  Mirror() {
    root = dir.path() / "content";
    fs::path from = TC_CONTENT_DIR;
    for (const auto& e : fs::recursive_directory_iterator(from)) {
      fs::path to = root / fs::relative(e.path(), from);
      if (e.is_directory()) {
        fs::create_directories(to);
        continue;
      }
      fs::create_directories(to.parent_path());
      std::error_code ec;
      // A hard link shares its data with the built file, so writing into a mirrored file would
      // change the real content. Renaming or removing one touches only the mirror's name, and the
      // fixture keeps to that.
      fs::create_hard_link(e.path(), to, ec);
      // Hard links cannot cross file systems, for instance. The error code keeps the failed link
      // from throwing; a failed copy still throws.
      if (ec) fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
  }
};

}  // namespace

fs::path MenusTest::ContentRoot() {
  // Built on the first call and kept until the process ends, so a change one test leaves behind
  // would be seen by the next.
  static Mirror mirror;
  return mirror.root;
}

void MenusTest::SetUp() {
  ResetEverything();
  eng::Log::Reset();
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  // A fixed seed makes the random choices repeat from run to run.
  eng::Rng::ResetGlobal(1);
  eng::DeviceFacts facts;
  facts.screenWidth = 1280;
  facts.screenHeight = 720;
  facts.displayWidth = 1920;
  facts.displayHeight = 1080;
  facts.maxTextureSize = 2048;  // a low device: the big sprite sheets stay out and the tests stay quick
  facts.systemLanguage = "English";
  facts.appVersion = "1.2.3";
  // Set before the engine is built. A test that needs a stronger device overrides the facts again
  // before StartGame.
  eng::DeviceFacts::Override(facts);
  engine_ = std::make_unique<eng::Engine>(eng::EngineOptions{.headless = true, .contentRoot = ContentRoot()});
  engine_->AddSystem(std::make_unique<eng::UiEventSystem>());
  eng::SpriteLibrary::Get().AddNumberedSheets("atlasSD-", 10);
  auto service = std::make_unique<platform::ScriptedGameService>();
  service->signInResult = platform::SignInResult::Failure;
  // The plain pointer is taken before ownership moves to Services. It is good only until the
  // services are reset in TearDown.
  gameService = service.get();
  platform::Services::SetGameService(std::move(service));
  platform::RemoteConfig::Install(std::make_unique<platform::ScriptedRemoteConfig>());
  platform::Services::SetDialog(std::make_unique<platform::RecordingDialogPresenter>());
  // The launcher only notes the address and starts no process. It captures this fixture, so it
  // must be dropped before the fixture goes, which ResetEverything does.
  platform::SetLinkLauncher([this](const std::string& url) {
    openedLinks.push_back(url);
    return pid_t(0);
  });
}

void MenusTest::TearDown() {
  // The engine goes first, while the services and statics its objects may use are still in place.
  engine_.reset();
  ResetEverything();
  for (const auto& f : shipped_) fs::remove(f);
  for (const auto& [away, original] : unshipped_) fs::rename(away, original);
}

void MenusTest::ShipScene(const std::string& name) {
  fs::path file = ContentRoot() / "scenes" / (name + ".json");
  // A scene that is already there is left alone; writing over it would go through the hard link
  // into the built content.
  if (fs::exists(file)) return;
  std::ofstream(file) << R"({"scene": ")" << name << R"(", "objects": [{"name": "StandIn"}]})";
  shipped_.push_back(file);
}

void MenusTest::UnshipScene(const std::string& name) {
  fs::path file = ContentRoot() / "scenes" / (name + ".json");
  if (!fs::exists(file)) return;
  fs::path away = file;
  away += ".away";
  fs::rename(file, away);
  unshipped_.emplace_back(away, file);
}

eng::PreferencesStore& MenusTest::prefs() { return engine_->prefs(); }

void MenusTest::StartGame() {
  engine_->scenes().LoadScene(0);
  ASSERT_TRUE(WaitForScene(std::string(game::Constants::SCENE_MAIN_MENU)));
}

void MenusTest::Frames(int n) { engine_->RunFrames(n); }
void MenusTest::Seconds(double s) { engine_->RunSeconds(s); }

bool MenusTest::WaitForScene(const std::string& name, double maxSeconds) {
  // Sixty frames make a second, so the default 5 seconds allow 300 tries. Once the scene is
  // active, two more frames let its objects get going.
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    Frames(1);
    if (engine_->scenes().ActiveSceneName() == name) {
      Frames(2);
      return true;
    }
  }
  return false;
}

eng::SceneObject* MenusTest::Find(const std::string& name) { return eng::FindObject(name); }

// Calls the button directly and returns false when it is missing or not interactable. The pointer
// plays no part, so a panel lying over the button is not noticed; ClickAt goes through the input
// instead.
bool MenusTest::Click(const std::string& buttonName) {
  auto* button = FindComponent<eng::Button>(buttonName);
  if (!button || !button->IsInteractable()) return false;
  button->Click();
  return true;
}

void MenusTest::ClickAt(eng::Vec2 screen) {
  eng::InputEvent move{eng::InputEvent::MouseMove};
  move.position = screen;
  engine_->InjectInput(move);
  eng::InputEvent down{eng::InputEvent::MouseDown};
  down.position = screen;
  engine_->InjectInput(down);
  // Down and up fall in separate frames, so the game sees a press and then a release.
  Frames(1);
  eng::InputEvent up{eng::InputEvent::MouseUp};
  up.position = screen;
  engine_->InjectInput(up);
  Frames(1);
}

void MenusTest::PressKey(eng::Key key) {
  eng::InputEvent down{eng::InputEvent::KeyDown};
  down.key = key;
  engine_->InjectInput(down);
  Frames(1);
  eng::InputEvent up{eng::InputEvent::KeyUp};
  up.key = key;
  engine_->InjectInput(up);
  Frames(1);
}

size_t MenusTest::EventCount(const std::string& name) const {
  size_t n = 0;
  for (const auto& e : platform::Analytics::Get().events()) n += e.name == name;
  return n;
}

nlohmann::json MenusTest::LastEvent(const std::string& name) const {
  const auto& events = platform::Analytics::Get().events();
  // Searched from the end, so the newest event wins. With no match the result is null, and reading
  // a field such as "state" from it gives null too, which fails a comparison with text.
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->name == name) return it->parameters;
  return nullptr;
}

double MenusTest::GameTime() const { return engine_->time().time; }

// The total since the sound records began, so tests compare two readings rather than expect a
// fixed number.
size_t MenusTest::ClickSounds() const {
  size_t n = 0;
  for (const auto& r : eng::Mixer::Get().nullBackend()->records())
    n += r.kind == eng::AudioRecord::Kind::Play && r.source == "UISounds";
  return n;
}

}  // namespace menus_testing
