#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "engine/base/log.h"
#include "engine/render/low_color.h"
#include "engine/render/png_decode.h"
#include "engine/resources/resources.h"

namespace eng {

namespace {
// Decoding runs on cores the frame does not need: on a machine with few cores a sheet decoding
// beside a level load or a frame would otherwise take the main thread's time. When the main
// thread waits for the pixels it is not running, so the decoder still gets a whole core then.
void YieldToTheMainThread() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); }

// Which renderer is alive, as a generation number: a copy made under another generation
// belongs to a renderer that has been destroyed (and took its textures with it).
uint64_t g_generation = 0;
uint64_t g_counter = 0;
SDL_Renderer* g_renderer = nullptr;

constexpr Uint32 kRgbaFormat = SDL_PIXELFORMAT_RGBA32;      // R, G, B, A bytes in memory order
}  // namespace

void Texture::RendererCreated(SDL_Renderer* renderer) {
  g_renderer = renderer;
  g_generation = ++g_counter;
}

void Texture::RendererDestroyed(SDL_Renderer* renderer) {
  if (renderer == g_renderer) {
    g_renderer = nullptr;
    g_generation = 0;
  }
}

Texture::~Texture() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  if (gpu_ && gpuGeneration_ != 0 && gpuGeneration_ == g_generation) SDL_DestroyTexture(gpu_);
  if (surface_) SDL_FreeSurface(surface_);
}

namespace {
// The 16-bit copy of a 32-bit RGBA surface, which it frees; null (logged) when it cannot be made.
SDL_Surface* LowFromRgba(SDL_Surface* rgba) {
  SDL_Surface* low = ToLow16Bit(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch);
  if (!low) Log::Error("cannot make a 16-bit picture: ", SDL_GetError());
  SDL_FreeSurface(rgba);
  return low;
}
}  // namespace

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, bool low16Bit) {
  if (!surface) return nullptr;
  SDL_Surface* s = surface;
  if (surface->format->format != kRgbaFormat) {
    s = SDL_ConvertSurfaceFormat(surface, kRgbaFormat, 0);
    SDL_FreeSurface(surface);
    if (!s) {
      Log::Error("cannot convert a picture: ", SDL_GetError());
      return nullptr;
    }
  }
  if (low16Bit && !(s = LowFromRgba(s))) return nullptr;
  auto t = std::shared_ptr<Texture>(new Texture());
  t->surface_ = s;
  t->width_ = s->w;
  t->height_ = s->h;
  t->low16Bit_ = low16Bit;
  return t;
}

std::shared_ptr<Texture> Texture::FromPngFile(const std::filesystem::path& path, bool low16Bit) {
  if (auto size = ReadPngSize(path)) {
    auto t = std::shared_ptr<Texture>(new Texture());
    t->width_ = size->width;
    t->height_ = size->height;
    t->low16Bit_ = low16Bit;
    t->path_ = path;
    // Until it is joined the worker alone touches the surface and the error text. It makes the
    // surface itself: SDL clears a new surface, and clearing a whole sheet (64 MiB) on the main
    // thread held the start of the game and of every level.
    t->fromFile_ = true;
    t->worker_ = std::thread([t = t.get()]() {
      YieldToTheMainThread();
      // The log belongs to the main thread: a failure here is told when the pixels are awaited.
      t->surface_ = t->Decode(t->decodeError_);
    });
    return t;
  }
  SDL_Surface* s = IMG_Load(path.string().c_str());
  if (!s) {
    Log::Error("cannot read the picture ", path.string(), ": ", IMG_GetError());
    return nullptr;
  }
  auto t = FromSurface(s, low16Bit);
  if (!t) Log::Error("cannot use the picture ", path.string());
  return t;
}

SDL_Surface* Texture::Decode(std::string& error) const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, kRgbaFormat);
  if (!s) {
    error = "no memory for a " + std::to_string(width_) + "x" + std::to_string(height_) + " picture: " + SDL_GetError();
    return nullptr;
  }
  error = DecodePngRgba(path_, {width_, height_}, static_cast<uint8_t*>(s->pixels), s->pitch, stop_);
  if (error.empty() && low16Bit_) {
    if (SDL_Surface* low = ToLow16Bit(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch)) {
      SDL_FreeSurface(s);
      s = low;
    } else {
      error = std::string("no memory for its 16-bit copy: ") + SDL_GetError();
    }
  }
  if (!error.empty()) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool Texture::RestorePixels() {
  AwaitPixels();
  if (!dropped_) return surface_ != nullptr;
  dropped_ = false;
  std::string error;
  surface_ = Decode(error);
  if (!surface_) Log::Error("cannot read the picture ", path_.string(), " again: ", error);
  return surface_ != nullptr;
}

std::shared_ptr<Texture> Texture::FromResource(Resources& resources, std::string_view name, bool low16Bit) {
  auto path = resources.Resolve(name);
  if (!path) {
    Log::Error("cannot read the picture ", name, ": the name is not allowed");
    return nullptr;
  }
  return FromPngFile(*path, low16Bit);
}

std::shared_ptr<Texture> Texture::Shared(Resources& resources, std::string_view name, bool low16Bit) {
  auto path = resources.Resolve(name);
  if (!path) {
    Log::Error("cannot read the picture ", name, ": the name is not allowed");
    return nullptr;
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(*path, ec);
  auto stamp = ec ? 0 : std::filesystem::last_write_time(*path, ec).time_since_epoch().count();
  std::string key = "texture:" + std::string(name) + (low16Bit ? "@16:" : ":") + std::to_string(ec ? 0 : size) + ":" +
                    std::to_string(stamp);
  return resources.Cached<Texture>(key, [&] { return FromPngFile(*path, low16Bit); });
}

std::shared_ptr<Texture> Texture::FromRgba(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kRgbaFormat);
  if (!s) {
    Log::Error("cannot make a ", width, "x", height, " picture: ", SDL_GetError());
    return nullptr;
  }
  auto t = FromSurface(s, false);
  if (rgba) t->Update(rgba);
  else std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(height));
  return t;
}

void Texture::AwaitPixels() {
  if (!worker_.joinable()) return;
  worker_.join();
  if (!decodeError_.empty()) {
    Log::Error("cannot read the picture ", path_.string(), ": ", decodeError_);
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
}

void Texture::Update(const uint8_t* rgba) {
  if (!RestorePixels() || !rgba) return;
  fromFile_ = false;  // the pixels are no longer the file's
  if (low16Bit_) {
    SDL_Surface* low = ToLow16Bit(rgba, width_, height_, width_ * 4);
    if (!low) {
      Log::Error("cannot make a 16-bit picture: ", SDL_GetError());
      return;
    }
    SDL_FreeSurface(surface_);
    surface_ = low;
  } else {
    auto* dst = static_cast<uint8_t*>(surface_->pixels);
    for (int y = 0; y < height_; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * surface_->pitch, rgba + static_cast<size_t>(y) * width_ * 4,
                  static_cast<size_t>(width_) * 4);
  }
  dirty_ = true;
}

uint32_t Texture::PixelRgba(int x, int y) {
  if (!RestorePixels() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
  Uint8 r, g, b, a;
  if (low16Bit_) {
    Uint16 v;
    std::memcpy(&v, row + x * 2, 2);
    SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
  } else {
    const uint8_t* p = row + x * 4;
    r = p[0], g = p[1], b = p[2], a = p[3];
  }
  return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

SDL_Texture* Texture::ForRenderer(SDL_Renderer* renderer) {
  AwaitPixels();
  if (!renderer) return nullptr;
  if (renderer != g_renderer) RendererCreated(renderer);
  bool ours = gpu_ && gpuGeneration_ == g_generation && renderer == g_renderer;
  if (ours && !dirty_) return gpu_;
  if (!RestorePixels()) return nullptr;
  if (!ours) {
    // A copy from a renderer that has gone died with it.
    gpu_ = SDL_CreateTexture(renderer, surface_->format->format, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!gpu_) {
      Log::Error("cannot upload a ", width_, "x", height_, " picture: ", SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    gpuGeneration_ = g_generation;
    dirty_ = true;
  }
  if (dirty_) {
    SDL_UpdateTexture(gpu_, nullptr, surface_->pixels, surface_->pitch);
    dirty_ = false;
  }
  if (fromFile_) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    dropped_ = true;
  }
  return gpu_;
}

}  // namespace eng
