#pragma once
// The boss film of a room, in its own scene: it plays the room's film over the whole screen,
// silent only when both music and sound are off, lets the player skip it (the button or the
// back key, once), and when it ends or is skipped fades into the room selector. Replayed from
// the selector it brings the menu music back; after a room's last level the selector's own
// fanfare does that.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/video/video_clip.h"
#include "game/core/screen_links.h"

namespace eng {
class Canvas;
class VideoPlayer;
}  // namespace eng

namespace game {

class VideoBossController : public eng::Component, public VideoBossStatics {
 public:
  static constexpr float kMenuMusicPause = 0.1f;

  // ---- Set in the scene ---------------------------------------------------------------------
  std::vector<eng::VideoClipRef> videos;  // one per room: index = room number − 1
  eng::Handle<eng::VideoPlayer> videoPlayer;
  eng::Handle<eng::Canvas> canvas;

  void StopVideoButtonPress();
  void StoppedVideo(eng::VideoPlayer& player);
  // The film has ended or been skipped (the scene is on its way out).
  bool ended() const { return _ended; }

  void Start() override;
  void Update() override;

 private:
  void _Skip();
  void _End();
  bool escaping = false;  // the skip has run (button or key): never twice
  bool _ended = false;
};

}  // namespace game
