#pragma once
// A headless game for playing one level from a tool, a test or a benchmark: the game's own
// start-up (every part the game binary wires in), the null sound output, an in-memory store,
// scripted platform services that never touch the disk, and a fixed seed. It boots through the
// first scene, then starts a level the way the level selector does ("START_LEVEL_NOTIFY"), or
// loads a scene file directly (fixtures), and plays it frame by frame with scripted input:
// a drag and release for the cannon, a tap for a tutorial hand.
//
// Everything that happens is a function of the content, the seed and the input, so the same run
// gives the same result every time, in every build.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/input/input_event.h"

namespace eng {
class Engine;
}
namespace app {
struct AppContext;
struct Options;
}  // namespace app
namespace game {
class CannonController;
class LevelController;
class TutorialHandController;
}  // namespace game

namespace tools::level {

// A level to play: a scene of the content by name ("1-3"), or a scene file outside it.
struct LevelRef {
  std::string scene;
  std::filesystem::path file;

  static LevelRef Named(std::string scene) { return {std::move(scene), {}}; }
  static LevelRef File(std::filesystem::path file) { return {{}, std::move(file)}; }
  // The scene's name for messages and solution files.
  std::string Name() const;
};

struct SessionOptions {
  std::filesystem::path content;  // the built content folder
  uint64_t seed = 1;
  // What reaches stderr; every line is also kept in memory for the checks.
  eng::LogLevel stderrLevel = eng::LogLevel::Error;
};

class LevelSession {
 public:
  // Frames per second of the fixed game clock: level times are frame counts over this.
  static constexpr int kFps = 60;

  explicit LevelSession(SessionOptions options);
  ~LevelSession();
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;

  // The game's start-up through its first scene, until the root and the manager are up and no
  // scene change is under way. False, with the reason, when the game cannot start.
  bool Boot(std::string* error);
  // Starts the level and plays its first frame: a named level through the game's navigation
  // (the stored room and level, then "START_LEVEL_NOTIFY"), a file directly. False, with the
  // reason, when the level does not come up.
  bool StartLevel(const LevelRef& level, std::string* error);

  // One frame, with the scripted input due in it.
  void Frame();
  // Frames since the level's first frame (0 in that frame; -1 before the level is in).
  long levelFrame() const;
  double levelTime() const { return static_cast<double>(levelFrame()) / kFps; }
  // The level frame the next Frame() call plays.
  long nextFrame() const { return levelFrame() + 1; }

  // A drag toward `target` (world units) that lets go in level frame `releaseFrame`; the press
  // comes kDragFrames earlier, so the barrel can be seen to follow. `releaseFrame` must be at
  // least nextFrame() + kDragFrames.
  static constexpr int kDragFrames = 6;
  void QueueRelease(long releaseFrame, eng::Vec2 target);
  // A press in level frame `frame` and its release in the next one, at a world point.
  void QueueTap(long frame, eng::Vec2 world);
  bool inputPending() const { return !queued_.empty(); }

  eng::Engine& engine() { return *engine_; }
  game::LevelController* level() const;
  game::CannonController* cannon() const;
  bool tutorial() const;
  // The tutorial hand waiting for its tap, or null.
  game::TutorialHandController* currentHand() const;
  // The level's name as started.
  const std::string& levelName() const { return levelName_; }

 private:
  struct Queued {
    long frame;
    eng::InputEvent event;
    bool world;  // position is a world point, turned into a window point when it is due
  };
  void Queue(long frame, eng::InputEvent::Type type, eng::Vec2 world);
  bool RunUntil(const std::function<bool()>& done, int maxFrames);

  SessionOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<app::Options> appOptions_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<app::AppContext> context_;
  std::vector<Queued> queued_;
  long levelStartFrame_ = -1;  // the engine frame the level scene came in
  std::string levelName_;
  int loadedListener_ = 0;
};

// Every game-wide singleton back to the state of a fresh process (a second session in the same
// process starts clean).
void ResetGameSingletons();

}  // namespace tools::level
