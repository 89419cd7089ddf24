#pragma once
// A running game (root, manager, scripted services) and a small level scene built for the test:
// a camera, the level controller with stand-in templates (HUD, win panel, pause menu), stand-in
// monsters that die when told, an optional cannon, the night and day layers, the moon, the sun
// and their end points, and the level's sound sources.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_source.h"
#include "engine/input/input_event.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/core_fixture.h"
#include "game/level/cannon_controller.h"
#include "game/level/level_controller.h"
#include "game/level/level_ui_controller.h"

namespace game_testing {

// A monster that dies when told: it posts its death with its own object, as monsters do.
class StandInMonster : public eng::Component {
 public:
  void Die();
};

// Remembers that the win panel was made, and when.
class StandInWinPanel : public eng::Component {
 public:
  void Awake() override;
  double createdAt = -1;
};

struct LevelOptions {
  std::string scene = "1-1";
  int monsters = 1;
  int boxes = 0;
  bool cannon = true;
  bool sky = true;  // night and day layers, moon, sun and end points
  bool tutorial = false;
  bool boss = false;
  bool eliminator = false;
  bool rateMe = false;
  bool pauseMenu = true;
  nlohmann::json levelFields = nlohmann::json::object();  // more fields of the controller
  nlohmann::json extraObjects = nlohmann::json::array();
};

class LevelTest : public GameTest {
 protected:
  void SetUp() override;

  // Writes the scene and loads it as the level room-level; returns once its first frame ran.
  void LoadLevel(const LevelOptions& options = {});
  // The scene JSON of a level.
  static std::string LevelSceneJson(const LevelOptions& options);
  // Templates and scenes the tests use besides the game's data files.
  virtual std::vector<std::pair<std::string, std::string>> ExtraContent() const;

  game::LevelController* level() const { return game::LevelController::levelController.Get(); }
  game::LevelUIController* hud() const { return level() ? level()->_levelUIController.Get() : nullptr; }
  game::CannonController* cannon() const { return level() ? level()->_cannonScript.Get() : nullptr; }
  std::vector<StandInMonster*> Monsters() const;
  void KillMonsters(int n);
  // The running time of the engine's game clock.
  double GameTime() { return engine().time().time; }
  StandInWinPanel* WinPanel() const;
  // A left click at a window point: down in one frame, up in the next.
  void Click(eng::Vec2 screen = {640, 360});
  void PressEscape();
  // Runs frames until the condition holds (at most `maxSeconds`); returns the game time then.
  template <class F> double RunUntil(F condition, double maxSeconds = 30) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !condition(); ++i) Frames(1);
    return GameTime();
  }
  eng::NullAudioBackend& audio() { return *eng::Mixer::Get().nullBackend(); }
  size_t AnalyticsCount(const std::string& name) const;

  testing_support::TempDir dir_;
};

}  // namespace game_testing
