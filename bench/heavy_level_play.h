#pragma once
// Level 1-10 (the level with the most objects of room 1: stone, glass, a brick bridge, a burning
// hollow, three monsters) played up to a chain of blasts: three bombs fired half a second apart
// into the bricks, the glass and the fire. Shared by the benchmarks that measure its frames.
#include <string>

#include "engine/input/input_event.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "game/level/explosion_controller.h"
#include "tools/level/level_session.h"

namespace bench_support {

// A level and the releases (up to three, fired in turn) whose blasts the measured frames follow.
struct HeavyLevel {
  const char* scene;
  eng::Vec2 targets[3];
  int shots = 3;
};
// Bricks, glass, fire and three monsters.
inline constexpr HeavyLevel kLevel1_10{"1-10", {{-5.507f, 0.286f}, {-3.787f, -1.358f}, {-4.6f, -1.9f}}};

class HeavyLevelPlay {
 public:
  static constexpr long kFirstRelease = 100;  // the level has settled by then
  static constexpr long kReleaseGap = 36;     // the cannon is ready again 0.5 s after a bomb leaves
  static constexpr long kWindow = 120;        // frames measured from the first blast on

  // Plays up to the first blast of `heavy` in a window of `width` x `height`. With `aimHeld` a
  // pad's A is held once the third bomb would have left, so the HUD's aim guide shows its arc (and the
  // last shot's path) over the same world as without it.
  explicit HeavyLevelPlay(int width = 1280, int height = 720, bool aimHeld = false, const HeavyLevel& heavy = kLevel1_10)
      : session(Options()), aimHeld_(aimHeld) {
    std::string error;
    if (!session.Boot(&error)) return;
    session.engine().screen().width = width;
    session.engine().screen().height = height;
    if (!session.StartLevel(tools::level::LevelRef::Named(heavy.scene), &error)) return;
    AwaitSheets();
    for (int i = 0; i < heavy.shots; ++i) session.QueueRelease(kFirstRelease + i * kReleaseGap, heavy.targets[i]);
    for (int i = 0; i < 20 * tools::level::LevelSession::kFps; ++i) {
      Frame();
      for (game::ExplosionController* e : session.engine().world().FindObjectsOfType<game::ExplosionController>())
        if (e->blowing) {
          ok = true;
          return;
        }
    }
  }

  // One frame of the play (with the pad's A pressed when its moment comes).
  void Frame() {
    if (aimHeld_ && session.levelFrame() == kFirstRelease + 2 * kReleaseGap + kAimAfterLastRelease) {
      eng::InputEvent a{eng::InputEvent::PadButtonDown};
      a.padButton = eng::PadButton::A;
      session.engine().InjectInput(a);
    }
    session.Frame();
  }

  // Sheets decode on worker threads while the level starts; on a two-core machine those threads
  // would share the measured frames' cores, so the frames wait until every sheet is in memory.
  void AwaitSheets() {
    for (const auto& o : session.engine().world().objects())
      for (eng::SpriteRenderer* r : o->GetComponents<eng::SpriteRenderer>())
        if (r->sprite && r->sprite->texture) r->sprite->texture->PixelRgba(0, 0);
  }

  // The world's draw list and its triangles, as a window's frame makes them (no GPU behind the
  // batch); with `screen`, the screen-space canvases too.
  void DrawWorld(eng::WorldDrawList& list, eng::GeometryBatch& batch) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec2 c = cam->center();
    eng::Rect view{c.x - cam->viewWidth() / 2, c.y - cam->viewHeight() / 2, cam->viewWidth(), cam->viewHeight()};
    list.Build(view, session.engine().project());
    eng::WorldDrawContext ctx{batch, cam->ToScreen(), view};
    list.Draw(ctx);
    batch.Flush();
  }

  static tools::level::SessionOptions Options() {
    tools::level::SessionOptions o;
    o.content = TC_CONTENT_DIR;
    o.stderrLevel = eng::LogLevel::Error;
    return o;
  }

  tools::level::LevelSession session;
  bool ok = false;

 private:
  static constexpr long kAimAfterLastRelease = 20;  // the third bomb has left the barrel by then
  bool aimHeld_ = false;
};

}  // namespace bench_support
