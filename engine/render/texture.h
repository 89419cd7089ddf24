#pragma once
// A picture the renderer can draw. The pixels live in memory (an SDL surface), so textures can
// be made before any window exists (scene loading, tests, headless tools); the GPU copy is made
// the first time a renderer draws it, and again after Update changes the pixels. A picture read
// from a PNG file keeps no copy of its own once the renderer holds one (a sheet is 64 MiB): the
// file is read again when the pixels are wanted after that (another renderer, PixelRgba).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/resources/background_work.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class Resources;

class Texture : public BackgroundWork {
 public:
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A PNG (or any picture SDL_image reads). `low16Bit` keeps it in 16 bits a pixel, four bits a
  // channel, for devices short of memory. Null, with one log line naming the file, when it
  // cannot be read. A PNG's size is known at once and its pixels are decoded on a worker thread,
  // so several sheets decode side by side while start-up goes on; the first use of the pixels
  // waits for them. Pixels damaged past the header are logged then and draw nothing.
  static std::shared_ptr<Texture> FromPngFile(const std::filesystem::path& path, bool low16Bit = false);
  // The same for a resource name inside the content folder.
  static std::shared_ptr<Texture> FromResource(Resources& resources, std::string_view name, bool low16Bit = false);
  // The same, decoded once for everyone who asks while anyone holds it (kept in the resources'
  // cache); a file rewritten since (a content rebuild) is read again.
  static std::shared_ptr<Texture> Shared(Resources& resources, std::string_view name, bool low16Bit = false);
  // Straight (not premultiplied) RGBA bytes, row by row from the top.
  static std::shared_ptr<Texture> FromRgba(int width, int height, const uint8_t* rgba);
  // Takes ownership of the surface (any pixel format; it is converted when needed).
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, bool low16Bit = false);

  // Replaces every pixel (width × height × 4 RGBA bytes); the GPU copy follows at the next draw.
  void Update(const uint8_t* rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  bool low16Bit() const { return low16Bit_; }
  // The colour of one pixel as RGBA bytes (0 outside the picture), for tools and tests.
  uint32_t PixelRgba(int x, int y);

  // Whether the picture's own copy of the pixels is in memory now (not let go, not still
  // decoding), for memory accounting and tests.
  bool pixelsInMemory() const { return surface_ != nullptr && !worker_.joinable(); }

  // The renderer's copy, made or refreshed as needed. Null when the upload fails.
  SDL_Texture* ForRenderer(SDL_Renderer* renderer);

  void FinishBackgroundWork() override { AwaitPixels(); }

  // The renderer in use calls these as it comes and goes, so that copies made for a renderer
  // that has gone are never touched again.
  static void RendererCreated(SDL_Renderer* renderer);
  static void RendererDestroyed(SDL_Renderer* renderer);

 private:
  Texture() = default;
  // Waits for the worker and takes what it decoded.
  void AwaitPixels();
  // The pixels in memory again after they were let go; false (logged) when the file fails.
  bool RestorePixels();
  // Decodes path_ into a new surface (16-bit when asked), or sets `error`.
  SDL_Surface* Decode(std::string& error) const;
  SDL_Surface* surface_ = nullptr;
  std::thread worker_;
  std::atomic<bool> stop_ = false;
  std::string decodeError_;
  std::filesystem::path path_;
  SDL_Texture* gpu_ = nullptr;
  uint64_t gpuGeneration_ = 0;
  int width_ = 0, height_ = 0;
  bool low16Bit_ = false;
  bool dirty_ = true;
  bool fromFile_ = false;  // the pixels are the file's, so they can be let go and read again
  bool dropped_ = false;   // let go: the renderer's copy is the only one
};

}  // namespace eng
