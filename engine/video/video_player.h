#pragma once
// Plays a film from the content tree over the whole screen. Pictures follow game time: the
// picture shown is the last one whose time has come in the player's own clock, which advances by
// the game's frame time while it plays (a paused game holds the film). The first sound track
// plays through the sound backend straight to the output, not through a mixer group, at
// `volume`, silenced by `mute`.
//
// When the film ends (and each time it starts over, when looping) the end handlers run. A
// missing or unreadable film logs one line and "ends" at the player's next frame, so a scene
// waiting for the end never waits forever.
//
// Drawn in the world pass over the main camera's whole view (letterboxed on black), above the
// world's sprites unless `sortingLayer` says otherwise; canvases draw on top of it. With
// `fullScreen` off nothing is drawn and texture() can be shown by an interface image instead.
//
// Scene fields: "clip" ({"video": "videos/boss1"}), "loop", "playOnAwake" (off unless set),
// "mute", "volume", "fullScreen" (on), "sortingLayer", "order".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/render/draw_list.h"
#include "engine/scene/component.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_decoder.h"

namespace eng {

class Texture;

class VideoPlayer : public Component, public WorldDrawable {
 public:
  VideoClipRef clip;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  float volume = 1;
  bool fullScreen = true;
  std::string sortingLayer;  // empty: above every world layer
  int order = 0;

  VideoPlayer();
  ~VideoPlayer() override;

  // Starts the film from its beginning, or goes on after Pause. Playing already: nothing.
  void Play();
  // Stops and forgets the film; the end handlers do not run.
  void Stop();
  void Pause();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }

  // Seconds of the film shown so far, and the number of the picture on screen (-1 before the first).
  double time() const { return elapsed_; }
  long frame() const { return frame_; }
  // Size of the film's pictures; 0 before it is opened.
  int width() const { return current_.width; }
  int height() const { return current_.height; }
  // The picture on screen (RGBA), when there is one.
  const VideoFrame* currentFrame() const { return frame_ >= 0 ? &current_ : nullptr; }
  // The picture on screen as a texture (made at the first picture).
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  // The stream track 0 plays on (0 when the film has no sound or is not playing).
  StreamId soundStream() const { return stream_; }

  // Sound tracks by number; the player plays track 0 only.
  void SetDirectAudioMute(int track, bool muted);
  bool GetDirectAudioMute(int track) const { return track == 0 && mute; }

  // Runs at the end of the film (and at each loop). With an owner, the handler is dropped once
  // the owner is destroyed. Returns an id for RemoveEndHandler.
  using EndHandler = std::function<void(VideoPlayer&)>;
  int AddEndHandler(EndHandler handler, Component* owner = nullptr);
  void RemoveEndHandler(int id);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  const Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override;
  int drawSortingOrder() const override { return order; }
  bool DrawBounds(Rect& out) override;
  void Draw(WorldDrawContext& ctx) override;

 private:
  void Open();
  void Close();
  void PresentDue();
  void ShowCurrent();
  void FeedSound();
  void OpenSound();
  void CloseSound();
  void FireEnd();
  void CheckEnd();

  struct Handler {
    int id;
    EndHandler fn;
    Handle<Component> owner;
    bool owned;
  };
  std::vector<Handler> handlers_;
  int nextHandler_ = 1;

  std::unique_ptr<VideoDecoder> decoder_;
  VideoFrame current_;
  VideoFrame next_;
  bool hasNext_ = false;
  double endTime_ = 0;
  std::shared_ptr<Texture> texture_;
  bool textureStale_ = false;
  double elapsed_ = 0;
  long frame_ = -1;
  long playFrame_ = -1;      // the engine frame Play was called in
  bool playing_ = false;
  bool paused_ = false;
  bool endPending_ = false;  // a film that could not open ends at the next frame
  mutable std::string topLayer_;

  StreamId stream_ = 0;
  int streamGeneration_ = -1;
  std::vector<int16_t> soundBuffer_;
};

}  // namespace eng
