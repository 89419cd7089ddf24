/*
 * Turns a film file into RGBA pictures and 16-bit sound through FFmpeg's demuxer, decoders, scaler
 * and resampler. ReadPacket is the one place where reading moves forward: sound packets are
 * decoded at once into audioOut_, while picture packets queue in heldPictures_. ReadFrame drains
 * that queue through ReceivePicture and reads on only when it is empty, so ReadAhead can run the
 * sound ahead without losing or reordering pictures. The two paths share packet_, the queue and
 * fileDone_ without a lock, so calls on one decoder must not overlap.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace eng {

namespace {

// Larger pictures than this are not films the game ships; refusing them keeps a damaged
// header from asking for gigabytes.
constexpr int kMaxSide = 8192;

std::string AvError(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

// The log level belongs to the whole process; the function-local static sets it on the first Open
// and leaves it alone afterwards.
void QuietLibraries() {
  // FFmpeg writes its own complaints to stderr; ours name the file instead.
  static const bool once = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)once;
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& file, std::string* error) {
  QuietLibraries();
  std::unique_ptr<VideoDecoder> d(new VideoDecoder());
  d->file_ = file;
  // Returning null destroys d, whose destructor releases whatever was set up so far. That works at
  // any step because the members start null and the FFmpeg free calls accept null.
  auto fail = [&](const std::string& why) -> std::unique_ptr<VideoDecoder> {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  };
  int r = avformat_open_input(&d->format_, file.c_str(), nullptr, nullptr);
  if (r < 0) return fail("cannot be opened (" + AvError(r) + ")");
  r = avformat_find_stream_info(d->format_, nullptr);
  if (r < 0) return fail("is not a film FFmpeg can read (" + AvError(r) + ")");

  const AVCodec* codec = nullptr;
  d->videoStream_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d->videoStream_ < 0 || !codec) return fail("has no picture track that can be decoded");
  AVStream* stream = d->format_->streams[d->videoStream_];
  d->video_ = avcodec_alloc_context3(codec);
  if (!d->video_ || avcodec_parameters_to_context(d->video_, stream->codecpar) < 0)
    return fail("has a picture track that cannot be set up");
  r = avcodec_open2(d->video_, codec, nullptr);
  if (r < 0) return fail("has a picture track that cannot be decoded (" + AvError(r) + ")");
  // These become the fixed output size: ConvertPicture scales each picture to them, even if the
  // stream changes size midway.
  d->width_ = d->video_->width;
  d->height_ = d->video_->height;
  if (d->width_ <= 0 || d->height_ <= 0 || d->width_ > kMaxSide || d->height_ > kMaxSide)
    return fail("has pictures of an impossible size " + std::to_string(d->width_) + "x" + std::to_string(d->height_));

  // A rate of 30000/1001 inverts to 1001/30000, about 0.0334 s per picture. An unknown rate leaves
  // the member's default in place.
  AVRational rate = av_guess_frame_rate(d->format_, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) d->frameDuration_ = av_q2d(av_inv_q(rate));
  // Stream times count in the stream's own time_base (9000 at 1/90000 is 0.1 s), while the
  // container's duration below counts in AV_TIME_BASE units.
  if (stream->start_time != AV_NOPTS_VALUE) d->startTime_ = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
  if (d->format_->duration != AV_NOPTS_VALUE && d->format_->duration > 0)
    d->duration_ = static_cast<double>(d->format_->duration) / AV_TIME_BASE;

  for (unsigned i = 0; i < d->format_->nb_streams; ++i)
    if (d->format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      d->audioStream_ = static_cast<int>(i);
      break;
    }
  if (d->audioStream_ >= 0 && !d->OpenAudio()) d->audioStream_ = -1;  // the film plays silent

  d->picture_ = av_frame_alloc();
  d->sound_ = av_frame_alloc();
  d->packet_ = av_packet_alloc();
  if (!d->picture_ || !d->sound_ || !d->packet_) return fail("out of memory");
  return d;
}

// Each failing path leaves audio_ null, the value DecodeAudioPacket and ReadAhead test, so a
// half-built sound side is never used.
bool VideoDecoder::OpenAudio() {
  AVStream* stream = format_->streams[audioStream_];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return false;
  audio_ = avcodec_alloc_context3(codec);
  if (!audio_ || avcodec_parameters_to_context(audio_, stream->codecpar) < 0 || avcodec_open2(audio_, codec, nullptr) < 0) {
    avcodec_free_context(&audio_);
    return false;
  }
  const int channels = audio_->ch_layout.nb_channels;
  if (channels < 1 || audio_->sample_rate < 1) {
    avcodec_free_context(&audio_);
    return false;
  }
  // A track may give only a channel count; the default layout for that count tells the resampler
  // which speakers it is mixing from.
  if (audio_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&audio_->ch_layout, channels);
  // Mono stays mono and anything wider is mixed to stereo, so a six-channel track comes out as
  // two. The rate is passed through unchanged.
  audioChannels_ = channels == 1 ? 1 : 2;
  audioRate_ = audio_->sample_rate;
  AVChannelLayout out{};
  av_channel_layout_default(&out, audioChannels_);
  int r = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, audioRate_, &audio_->ch_layout, audio_->sample_fmt,
                              audio_->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  if (r < 0 || swr_init(resampler_) < 0) {
    swr_free(&resampler_);
    avcodec_free_context(&audio_);
    return false;
  }
  return true;
}

VideoDecoder::~VideoDecoder() {
  DropHeldPackets();
  sws_freeContext(scaler_);
  swr_free(&resampler_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);
}

void VideoDecoder::DecodeAudioPacket(const AVPacket* packet) {
  if (!audio_) return;
  // A null packet starts draining, so the loop below must run for it whatever the send returns.
  if (avcodec_send_packet(audio_, packet) < 0 && packet) return;  // a damaged packet is skipped
  while (avcodec_receive_frame(audio_, sound_) == 0) {
    // This is an upper bound, so the buffer grows by it and is then cut to what arrived: in
    // stereo, room 1024 adds 2048 values and got 1000 keeps 2000 of them.
    int room = swr_get_out_samples(resampler_, sound_->nb_samples);
    if (room > 0) {
      size_t at = audioOut_.size();
      audioOut_.resize(at + static_cast<size_t>(room) * static_cast<size_t>(audioChannels_));
      uint8_t* dst = reinterpret_cast<uint8_t*>(audioOut_.data() + at);
      int got = swr_convert(resampler_, &dst, room, const_cast<const uint8_t**>(sound_->extended_data), sound_->nb_samples);
      audioOut_.resize(at + static_cast<size_t>(std::max(got, 0)) * static_cast<size_t>(audioChannels_));
      audioFrames_ += std::max(got, 0);
    }
    av_frame_unref(sound_);
  }
}

void VideoDecoder::ReadPacket() {
  int r = av_read_frame(format_, packet_);
  if (r < 0) {
    // An early read error also counts as the end of the file: what was already read still plays,
    // and error_ keeps the reason.
    if (r != AVERROR_EOF) error_ = file_.string() + ": reading stopped early (" + AvError(r) + ")";
    fileDone_ = true;
    DecodeAudioPacket(nullptr);  // the sound still held by the decoder
    return;
  }
  if (packet_->stream_index == videoStream_) {
    AVPacket* held = av_packet_alloc();
    if (held) {
      // Moving hands the data to the queue and leaves packet_ blank, so the unref at the end has
      // nothing left to release.
      av_packet_move_ref(held, packet_);
      heldPictures_.push_back(held);
    }
  } else if (packet_->stream_index == audioStream_) {
    DecodeAudioPacket(packet_);
  }
  av_packet_unref(packet_);
}

void VideoDecoder::DropHeldPackets() {
  for (AVPacket* p : heldPictures_) av_packet_free(&p);
  heldPictures_.clear();
}

void VideoDecoder::ReadAhead(double seconds) {
  // Enough packets for a few seconds of pictures; a file with its sound far behind its pictures
  // gets no further lead.
  constexpr size_t kMaxHeld = 240;
  while (audio_ && !fileDone_ && audioDecodedSeconds() < seconds && heldPictures_.size() < kMaxHeld) ReadPacket();
}

// Asks for a picture first and feeds the decoder only when it answers EAGAIN. Each such round
// takes one step: send the oldest held packet, or tell the decoder the file is over, or read one
// more packet.
bool VideoDecoder::ReceivePicture() {
  for (;;) {
    int r = avcodec_receive_frame(video_, picture_);
    if (r == 0) return true;
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) {
      error_ = file_.string() + ": pictures cannot be decoded (" + AvError(r) + ")";
      return false;
    }
    if (!heldPictures_.empty()) {
      AVPacket* p = heldPictures_.front();
      // Packets must reach the decoder in file order, since later pictures are built from earlier
      // ones. The decoder keeps its own reference, so the packet is freed right after sending.
      heldPictures_.pop_front();
      avcodec_send_packet(video_, p);  // a damaged packet is skipped
      av_packet_free(&p);
    } else if (fileDone_) {
      if (drainSent_) return false;
      avcodec_send_packet(video_, nullptr);  // the pictures still held by the decoder
      drainSent_ = true;
    } else {
      ReadPacket();
    }
  }
}

void VideoDecoder::ConvertPicture(VideoFrame& out) {
  // The cached scaler is reused while the picture's size and format stay the same and rebuilt when
  // either changes.
  scaler_ = sws_getCachedContext(scaler_, picture_->width, picture_->height, static_cast<AVPixelFormat>(picture_->format),
                                 width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  out.width = width_;
  out.height = height_;
  out.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  if (!scaler_) {
    std::fill(out.rgba.begin(), out.rgba.end(), 0);
    return;
  }
  uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
  int stride[4] = {width_ * 4, 0, 0, 0};
  sws_scale(scaler_, picture_->data, picture_->linesize, 0, picture_->height, dst, stride);
}

// ended_ latches, so calls after the end or an error keep returning false until Rewind. With
// convert false only out.pts is written; the size and pixels in out stay as they were.
bool VideoDecoder::ReadFrame(VideoFrame& out, bool convert) {
  if (ended_) return false;
  if (!ReceivePicture()) {
    ended_ = true;
    return false;
  }
  const AVStream* stream = format_->streams[videoStream_];
  int64_t ts = picture_->best_effort_timestamp;
  // A timestamp of 93600 at 1/90000 is 1.04 s, and a start of 0.1 s makes it 0.94. Without one,
  // the picture follows the last by one frame duration, or gets 0 if it is the first.
  double pts = ts == AV_NOPTS_VALUE ? (lastPts_ < 0 ? 0 : lastPts_ + frameDuration_)
                                    : static_cast<double>(ts) * av_q2d(stream->time_base) - startTime_;
  lastPts_ = pts;
  out.pts = pts;
  if (convert) ConvertPicture(out);
  av_frame_unref(picture_);
  return true;
}

size_t VideoDecoder::TakeAudio(std::vector<int16_t>& out) {
  if (audioOut_.empty()) return 0;
  // Counts sample frames, not values: 2000 stereo values are 1000 frames. audioFrames_ is left
  // alone, because ReadAhead measures everything decoded since the start.
  size_t frames = audioOut_.size() / static_cast<size_t>(std::max(1, audioChannels_));
  out.insert(out.end(), audioOut_.begin(), audioOut_.end());
  audioOut_.clear();
  return frames;
}

bool VideoDecoder::Rewind() {
  const AVStream* stream = format_->streams[videoStream_];
  int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  int r = av_seek_frame(format_, videoStream_, start, AVSEEK_FLAG_BACKWARD);
  if (r < 0) {
    error_ = file_.string() + ": cannot go back to the start (" + AvError(r) + ")";
    return false;
  }
  // Flushing drops reference pictures and also ends the draining state, without which the decoder
  // would refuse new packets.
  avcodec_flush_buffers(video_);
  if (audio_) {
    avcodec_flush_buffers(audio_);
    swr_init(resampler_);
  }
  audioOut_.clear();
  audioFrames_ = 0;
  // Packets queued before the seek would otherwise be decoded as the first pictures of the new
  // round.
  DropHeldPackets();
  fileDone_ = false;
  drainSent_ = false;
  ended_ = false;
  lastPts_ = -1;
  error_.clear();
  return true;
}

}  // namespace eng
