/*
 * Shows a film by comparing picture times with a clock of its own, elapsed_. Play opens a decoder
 * and reads one picture ahead into next_; PresentDue swaps it into current_ once its time has
 * come, FeedSound queues sound ahead of the clock, and CheckEnd loops or closes after the last
 * picture has had its time. Update runs these three in that order, because CheckEnd relies on the
 * endTime_ that PresentDue sets. Sound never steers the clock.
 */
#include "engine/video/video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(VideoPlayer) {
  t.Field("clip", &VideoPlayer::clip)
      .Field("loop", &VideoPlayer::loop)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("mute", &VideoPlayer::mute)
      .Field("volume", &VideoPlayer::volume)
      .Field("fullScreen", &VideoPlayer::fullScreen)
      .Field("sortingLayer", &VideoPlayer::sortingLayer)
      .Field("order", &VideoPlayer::order)
      .Method("Play", &VideoPlayer::Play)
      .Method("Stop", &VideoPlayer::Stop)
      .Method("Pause", &VideoPlayer::Pause);
}

namespace {
// Frame times add up in binary fractions; a picture due at 0.5 s shows on the 30th frame.
constexpr double kSlack = 1e-6;
// Sound is queued this far ahead of the pictures, so the device never runs dry between frames.
constexpr double kSoundLead = 0.5;
}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { CloseSound(); }

// Without a set layer, the project's last sorting layer is looked up once and kept in topLayer_,
// which also gives the returned reference something lasting to point to.
const std::string& VideoPlayer::drawSortingLayer() const {
  if (!sortingLayer.empty()) return sortingLayer;
  if (topLayer_.empty()) {
    Engine* e = Engine::TryGet();
    topLayer_ = e && !e->project().sortingLayers().empty() ? e->project().sortingLayers().back() : "Default";
  }
  return topLayer_;
}

void VideoPlayer::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warn("film \"", clip.name, "\" on \"", name(), "\" not played: the player is inactive");
    return;
  }
  if (playing_) {
    if (paused_) {
      paused_ = false;
      if (stream_) Mixer::Get().backend().PauseStream(stream_, false);
    }
    return;
  }
  endPending_ = false;
  std::string error;
  if (clip.empty()) {
    error = "no film is set";
  } else if (auto path = clip.Resolve(Engine::Get().resources()); !path) {
    error = "not found in the content folder";
  } else {
    decoder_ = VideoDecoder::Open(*path, &error);
    if (decoder_) {
      // A file can open and still yield no picture, so the first one is decoded here and its
      // absence counts as a failure to play.
      hasNext_ = decoder_->ReadFrame(next_);
      if (!hasNext_) {
        error = decoder_->error().empty() ? path->string() + ": has no pictures" : decoder_->error();
        decoder_.reset();
      }
    }
  }
  if (!decoder_) {
    Log::Warn("film \"", clip.name, "\" on \"", name(), "\" cannot be played: ", error);
    // The end handlers run from the next Update instead of inside Play, so a caller can still add
    // its handler after this call.
    endPending_ = true;
    return;
  }
  playing_ = true;
  paused_ = false;
  elapsed_ = 0;
  frame_ = -1;
  endTime_ = 0;
  playFrame_ = Time::frameCount();
  PresentDue();
  FeedSound();
}

// Leaves current_, texture_, frame_ and elapsed_ alone, so the last picture can still be read
// after the film ends. Stop resets the clock and picture number as well.
void VideoPlayer::Close() {
  decoder_.reset();
  CloseSound();
  hasNext_ = false;
  playing_ = false;
  paused_ = false;
}

void VideoPlayer::Stop() {
  Close();
  endPending_ = false;
  elapsed_ = 0;
  frame_ = -1;
}

void VideoPlayer::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  if (stream_) Mixer::Get().backend().PauseStream(stream_, true);
}

void VideoPlayer::SetDirectAudioMute(int track, bool muted) {
  if (track == 0) mute = muted;
}

int VideoPlayer::AddEndHandler(EndHandler handler, Component* owner) {
  int id = nextHandler_++;
  // The last flag records that an owner was given: an empty handle alone could mean either no
  // owner or a destroyed one.
  handlers_.push_back({id, std::move(handler), Handle<Component>(owner), owner != nullptr});
  return id;
}

void VideoPlayer::RemoveEndHandler(int id) {
  std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

// Works on a copy, so handlers added or removed during the round count from the next one. Owners
// are tested again before each call, since an earlier handler may have destroyed one, or the
// player itself.
void VideoPlayer::FireEnd() {
  std::erase_if(handlers_, [](const Handler& h) { return h.owned && !h.owner; });
  auto handlers = handlers_;  // a handler may add or remove handlers
  for (auto& h : handlers) {
    if (IsDestroyed()) return;
    if (h.owned && !h.owner) continue;
    if (h.fn) h.fn(*this);
  }
}

void VideoPlayer::OnEnable() {
  ShowInWorld();
  if (playOnAwake && !clip.empty()) Play();
}

void VideoPlayer::OnDisable() {
  HideFromWorld();
  Stop();
}

void VideoPlayer::Update() {
  if (endPending_) {
    // Cleared before the handlers run, so that a handler whose own Play fails can set it again for
    // the next frame.
    endPending_ = false;
    FireEnd();
    return;
  }
  if (!playing_ || paused_) return;
  // The frame that started the film shows its first picture; the clock runs from the next.
  if (Time::frameCount() != playFrame_) elapsed_ += Time::deltaTime();
  PresentDue();
  FeedSound();
  CheckEnd();
}

// Catches up in one call: with pictures at 0, 0.04 and 0.08 and a clock of 0.1, all three are
// taken, frame_ goes from -1 to 2, and only the last is uploaded.
void VideoPlayer::PresentDue() {
  bool shown = false;
  while (hasNext_ && next_.pts <= elapsed_ + kSlack) {
    // Swapping hands the old pixel buffer back to the decoder for reuse instead of copying the
    // picture.
    std::swap(current_, next_);
    ++frame_;
    shown = true;
    hasNext_ = decoder_->ReadFrame(next_);
  }
  // No next picture tells how long the last one stays, so it gets one frame duration: 9.96 + 0.04
  // ends the film at 10.0.
  if (!hasNext_ && frame_ >= 0) endTime_ = current_.pts + decoder_->frameDuration();
  if (shown) ShowCurrent();
}

void VideoPlayer::CheckEnd() {
  if (hasNext_ || elapsed_ + kSlack < endTime_) return;
  // Logged before Rewind, which clears the decoder's error.
  if (!decoder_->error().empty()) Log::Warn("film \"", clip.name, "\": ", decoder_->error());
  if (loop && decoder_->Rewind() && (hasNext_ = decoder_->ReadFrame(next_))) {
    // The overshoot carries into the next round: 10.01 against an end of 10.0 starts at 0.01, so
    // loops do not drift.
    elapsed_ = std::max(0.0, elapsed_ - endTime_);
    frame_ = -1;
    endTime_ = 0;
    PresentDue();
    FireEnd();
    return;
  }
  // Closing first lets a handler call Play again, which would return early while playing_ is still
  // set. Nothing touches the player after FireEnd, as a handler may have destroyed it.
  Close();
  FireEnd();
}

void VideoPlayer::ShowCurrent() {
  if (current_.rgba.empty()) return;
  if (!texture_ || texture_->width() != current_.width || texture_->height() != current_.height)
    texture_ = Texture::FromRgba(current_.width, current_.height, current_.rgba.data());
  else
    texture_->Update(current_.rgba.data());
}

void VideoPlayer::OpenSound() {
  Mixer& mixer = Mixer::Get();
  stream_ = mixer.backend().OpenStream(decoder_->audioChannels(), decoder_->audioRate(),
                                       VoiceLabel{name(), AudioGroup::Music, std::clamp(volume, 0.0f, 1.0f)});
  streamGeneration_ = mixer.backendGeneration();
}

void VideoPlayer::CloseSound() {
  if (!stream_) return;
  Mixer* mixer = Mixer::TryGet();
  // A stream id means something only to the backend that issued it; after a replacement the id is
  // just forgotten, not closed.
  if (mixer && mixer->backendGeneration() == streamGeneration_) mixer->backend().CloseStream(stream_);
  stream_ = 0;
}

void VideoPlayer::FeedSound() {
  if (!decoder_ || !decoder_->hasAudio()) return;
  Mixer& mixer = Mixer::Get();
  if (stream_ && streamGeneration_ != mixer.backendGeneration()) stream_ = 0;  // the backend was replaced
  if (!stream_) OpenSound();
  if (!stream_) return;
  // At a clock of 2.0 this decodes sound up to 2.5 s. It goes on while muted, so unmuting picks up
  // at the right place.
  decoder_->ReadAhead(elapsed_ + kSoundLead);
  soundBuffer_.clear();
  size_t frames = decoder_->TakeAudio(soundBuffer_);
  AudioBackend& backend = mixer.backend();
  if (frames) backend.QueueStream(stream_, soundBuffer_.data(), frames);
  // std::clamp would let a NaN volume through, hence the separate finite test.
  backend.SetStreamGain(stream_, mute || !std::isfinite(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
}

bool VideoPlayer::DrawBounds(Rect& out) {
  if (!fullScreen || !playing_ || frame_ < 0 || !texture_) return false;
  Camera* camera = Camera::main();
  if (!camera) return false;
  Vec2 c = camera->center();
  out = {c.x - camera->viewWidth() / 2, c.y - camera->viewHeight() / 2, camera->viewWidth(), camera->viewHeight()};
  return true;
}

void VideoPlayer::Draw(WorldDrawContext& ctx) {
  const Rect& view = ctx.view;
  auto toScreen = [&](float x, float y) { return ctx.worldToScreen.Apply({x, y}); };
  // Black bars where the film's shape differs from the screen's.
  const Color black{0, 0, 0, 1};
  // World y points up while texture v runs down, so the corners at yMax take v 0.
  Vertex2 back[4] = {{toScreen(view.x, view.yMax()), {0, 0}, black},
                     {toScreen(view.xMax(), view.yMax()), {1, 0}, black},
                     {toScreen(view.xMax(), view.y), {1, 1}, black},
                     {toScreen(view.x, view.y), {0, 1}, black}};
  ctx.batch.Polygon(nullptr, back, 4);
  if (width() <= 0 || height() <= 0 || view.h <= 0) return;
  float filmAspect = static_cast<float>(width()) / static_cast<float>(height());
  float w = view.w, h = view.h;
  // A 16:9 film in a 16 by 12 view keeps the width and gets height 9, leaving bars of 1.5 above
  // and below.
  if (filmAspect > view.w / view.h) h = view.w / filmAspect;
  else w = view.h * filmAspect;
  Vec2 c = view.center();
  Vec2 pos[4] = {toScreen(c.x - w / 2, c.y + h / 2), toScreen(c.x + w / 2, c.y + h / 2), toScreen(c.x + w / 2, c.y - h / 2),
                 toScreen(c.x - w / 2, c.y - h / 2)};
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ctx.batch.Quad(texture_.get(), pos, uv, Color{1, 1, 1, 1});
}

}  // namespace eng
