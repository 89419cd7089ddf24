#pragma once
// Reads a film file (WebM, MP4, Ogg, …) with FFmpeg: pictures one by one as RGBA with their
// presentation time, and the first sound track as interleaved 16-bit samples (one or two
// channels, at the track's own rate), decoded as the file is read.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace eng {

struct VideoFrame {
  double pts = 0;  // seconds from the start of the film
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, rows from the top
};

class VideoDecoder {
 public:
  // Null, with `error` naming the file and the problem, when the file cannot be opened or has
  // no picture track.
  static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& file, std::string* error = nullptr);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Seconds per picture (from the track's frame rate; 1/25 when the file does not say).
  double frameDuration() const { return frameDuration_; }
  // The film's length as the file states it, or 0 when it does not.
  double duration() const { return duration_; }

  bool hasAudio() const { return audioStream_ >= 0; }
  int audioChannels() const { return audioChannels_; }
  int audioRate() const { return audioRate_; }

  // Decodes the next picture. With `convert` false the picture is skipped (its time is still
  // given), which is cheaper when pictures are late. False at the end of the film or on an error
  // (then error() says what happened).
  bool ReadFrame(VideoFrame& out, bool convert = true);
  // Reads on (holding the pictures' packets back) until `seconds` of sound are decoded, so
  // sound can be queued ahead of the pictures.
  void ReadAhead(double seconds);
  // Seconds of sound decoded since the start.
  double audioDecodedSeconds() const { return audioRate_ ? static_cast<double>(audioFrames_) / audioRate_ : 0; }
  // Moves the sound decoded so far to the end of `out`; returns the number of sample frames.
  size_t TakeAudio(std::vector<int16_t>& out);
  // Back to the start, for looping.
  bool Rewind();

  bool atEnd() const { return ended_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  VideoDecoder() = default;
  bool OpenAudio();
  // Feeds packets until a picture comes out of the decoder (true) or the film ends (false).
  bool ReceivePicture();
  // Reads one packet: pictures' packets wait in line, sound is decoded at once.
  void ReadPacket();
  void DropHeldPackets();
  void DecodeAudioPacket(const AVPacket* packet);
  void ConvertPicture(VideoFrame& out);

  std::filesystem::path file_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int videoStream_ = -1;
  int audioStream_ = -1;
  int width_ = 0, height_ = 0;
  int audioChannels_ = 0, audioRate_ = 0;
  double frameDuration_ = 1.0 / 25;
  double duration_ = 0;
  double startTime_ = 0;      // seconds; the first picture's time is counted from here
  double lastPts_ = -1;
  bool fileDone_ = false;     // every packet has been read
  bool drainSent_ = false;    // the picture decoder was told no more packets come
  bool ended_ = false;
  std::deque<AVPacket*> heldPictures_;
  int64_t audioFrames_ = 0;
  std::string error_;
  std::vector<int16_t> audioOut_;
};

}  // namespace eng
