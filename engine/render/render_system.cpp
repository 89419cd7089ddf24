/*
 * Owns the SDL window, the renderer and, without a window, the surface that stands in for it. The
 * constructor tries a window first and falls back to an offscreen surface; from then on window_
 * decides which way the other methods go. The engine's ScreenState is shared: a window writes its
 * size there, while offscreen the surface is rebuilt to follow it. DrawFrame does the drawing for
 * both, and Render presents the result or ReadFrame copies it out. Resizing can replace renderer_
 * or leave it null, so it is tested again after SyncScreenSize.
 */
#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/device_facts.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_renderer.h"

namespace eng {

namespace {

// A little round green critter with big eyes, for the window's icon when no picture is given.
SDL_Surface* DrawnIcon() {
  // Surface rows run downwards, so the belly (fy above 44) is at the bottom. Later tests paint
  // over earlier ones: a disc of radius 29, the body of radius 25 leaving a rim 4 pixels wide,
  // then the eyes and their pupils. The eyes reach x 31 and x 33, so they do not touch.
  const int n = 64;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<uint8_t*>(s->pixels);
  auto put = [&](int x, int y, Color c) {
    uint8_t* p = px + y * s->pitch + x * 4;
    p[0] = static_cast<uint8_t>(c.r * 255), p[1] = static_cast<uint8_t>(c.g * 255);
    p[2] = static_cast<uint8_t>(c.b * 255), p[3] = static_cast<uint8_t>(c.a * 255);
  };
  const Color outline = Color::FromBytes(0x1b, 0x15, 0x30), body = Color::FromBytes(0x6f, 0xd3, 0x4a),
              belly = Color::FromBytes(0x4f, 0xa8, 0x32), bone = Color::FromBytes(0xf2, 0xea, 0xd8);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float d = Vec2::Distance({fx, fy}, {32, 34});
      Color c = Color::Clear();
      if (d < 29) c = outline;
      if (d < 25) c = fy > 44 ? belly : body;
      for (float ex : {22.0f, 42.0f}) {
        float de = Vec2::Distance({fx, fy}, {ex, 28});
        if (de < 9) c = outline;
        if (de < 7) c = bone;
        if (Vec2::Distance({fx, fy}, {ex + 1.5f, 29.5f}) < 3.2f) c = outline;
      }
      put(x, y, c);
    }
  return s;
}

}  // namespace

RenderSystem::RenderSystem(RenderOptions options) : options_(std::move(options)) {
  // SDL reads this variable when video starts, so it must be set before SDL_InitSubSystem.
  if (options_.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    videoInit_ = true;
  } else if (!options_.headless) {
    Log::Error("no display for a window (", SDL_GetError(), "): drawing offscreen instead");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Also keeps OpenWindow from being tried below, as there is no display to open a window on.
    options_.headless = true;
    videoInit_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!videoInit_) Log::Warn("SDL video could not start (", SDL_GetError(), "); drawing offscreen without it");
  static bool imageInit = false;
  if (!imageInit) {
    IMG_Init(IMG_INIT_PNG);
    imageInit = true;
  }
  // SDL looks at this hint when a texture is created, so it has to come before the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  fullscreen_ = options_.fullscreen;

  ScreenState& screen = Engine::Get().screen();
  bool opened = false;
  if (!options_.headless) {
    opened = OpenWindow();
    if (!opened) Log::Error("the window could not be opened: drawing offscreen instead");
  }
  if (!opened) opened = OpenOffscreen(screen.width, screen.height);
  if (!opened) Log::Error("no renderer could be made: nothing will be drawn");

  if (window_) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
      screen.displayWidth = mode.w;
      screen.displayHeight = mode.h;
    }
  } else {
    screen.displayWidth = 1920;
    screen.displayHeight = 1080;
  }
  screen.fullscreen = fullscreen_;
  // The window may not have got the size it asked for, full screen above all, so the real one is
  // read back.
  SyncScreenSize();
}

RenderSystem::~RenderSystem() { Shutdown(); }

bool RenderSystem::OpenWindow() {
  ScreenState& screen = Engine::Get().screen();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width,
                             screen.height, flags);
  if (!window_) {
    Log::Error("SDL_CreateWindow: ", SDL_GetError());
    return false;
  }
  SetIcon();
  Uint32 accelerated = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  renderer_ = SDL_CreateRenderer(window_, -1, accelerated);
  // Vsync is given up before acceleration is, and the software renderer comes last.
  if (!renderer_ && options_.vsync) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    Log::Info("no accelerated renderer (", SDL_GetError(), "): using the software renderer");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    Log::Error("SDL_CreateRenderer: ", SDL_GetError());
    // With window_ null again, the constructor goes on to the offscreen picture and headless()
    // turns true.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer has no limit and says 0.
    maxTextureSize_ = info.max_texture_width > 0 ? std::min(info.max_texture_width, info.max_texture_height) : 16384;
    Log::Info("renderer: ", info.name, software_ ? " (software)" : "", ", largest texture ", maxTextureSize_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Texture::RendererCreated(renderer_);
  DeviceFacts::SetRendererMaxTextureSize(maxTextureSize_);
  return true;
}

bool RenderSystem::OpenOffscreen(int width, int height) {
  // The software renderer's drawing goes wrong (and crashes) on pictures much larger than this.
  if (width > kOffscreenMaxSize || height > kOffscreenMaxSize) {
    Log::Warn("offscreen picture ", width, "x", height, " is larger than ", kOffscreenMaxSize, " a side: drawn at ",
              std::min(width, kOffscreenMaxSize), "x", std::min(height, kOffscreenMaxSize));
    width = std::min(width, kOffscreenMaxSize);
    height = std::min(height, kOffscreenMaxSize);
  }
  // SDL cannot draw on an empty surface, so each side is at least one pixel. The renderer borrows
  // this surface without owning it; CloseRenderer frees it.
  offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!offscreen_) {
    Log::Error("cannot make the offscreen picture: ", SDL_GetError());
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
  if (!renderer_) {
    Log::Error("SDL_CreateSoftwareRenderer: ", SDL_GetError());
    SDL_FreeSurface(offscreen_);
    offscreen_ = nullptr;
    return false;
  }
  software_ = true;
  maxTextureSize_ = kOffscreenMaxSize;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Texture::RendererCreated(renderer_);
  DeviceFacts::SetRendererMaxTextureSize(maxTextureSize_);
  return true;
}

void RenderSystem::SetIcon() {
  SDL_Surface* icon = nullptr;
  if (!options_.icon.empty()) {
    std::error_code ec;
    // The error_code form does not throw: a path that cannot be examined counts as no file and the
    // drawn icon is used.
    if (std::filesystem::is_regular_file(options_.icon, ec)) {
      icon = IMG_Load(options_.icon.string().c_str());
      if (!icon) Log::Warn("cannot read the window icon ", options_.icon.string(), ": ", IMG_GetError());
    }
  }
  if (!icon) icon = DrawnIcon();
  if (icon) {
    SDL_SetWindowIcon(window_, icon);
    // SDL keeps its own copy of the icon, so ours is freed here.
    SDL_FreeSurface(icon);
  }
}

// The order matters: the batch lets go of the renderer, textures are told while it still exists,
// and the surface goes last because the software renderer draws into it. Calling it with nothing
// open is harmless.
void RenderSystem::CloseRenderer() {
  batch_.SetRenderer(nullptr);
  if (renderer_) {
    Texture::RendererDestroyed(renderer_);
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (offscreen_) {
    SDL_FreeSurface(offscreen_);
    offscreen_ = nullptr;
  }
}

// May run twice, as the destructor calls it again after an explicit shutdown: handles are nulled
// and videoInit_ cleared, so SDL's counted start of video is given back once.
void RenderSystem::Shutdown() {
  CloseRenderer();
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoInit_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
  }
  DeviceFacts::SetRendererMaxTextureSize(0);
}

void RenderSystem::SyncScreenSize() {
  Engine* e = Engine::TryGet();
  if (!e || !renderer_) return;
  ScreenState& screen = e->screen();
  if (window_) {
    int w = 0, h = 0;
    // A failed or zero size leaves the last good one in place.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
      screen.width = w;
      screen.height = h;
    }
  } else if (offscreen_ && screen.width > 0 && screen.height > 0) {
    // Headless, the engine's screen size is the truth: follow it, within the offscreen limit.
    if (screen.width > kOffscreenMaxSize || screen.height > kOffscreenMaxSize) {
      Log::Warn("screen ", screen.width, "x", screen.height, " is larger than ", kOffscreenMaxSize,
                " a side: kept within it");
      // The limit is written back to the engine's state, not just applied to the surface.
      // Otherwise a screen 10000 wide would differ from its 8192 surface at every call, and the
      // renderer would be rebuilt each time.
      screen.width = std::min(screen.width, kOffscreenMaxSize);
      screen.height = std::min(screen.height, kOffscreenMaxSize);
    }
    if (offscreen_->w != screen.width || offscreen_->h != screen.height) {
      CloseRenderer();
      OpenOffscreen(screen.width, screen.height);
    }
  }
}

// Without a window only the flags change. Switching a window changes its output size, hence the
// sync at the end.
void RenderSystem::SetFullscreen(bool on) {
  fullscreen_ = on;
  if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warn("full screen could not be switched: ", SDL_GetError());
  if (Engine* e = Engine::TryGet()) e->screen().fullscreen = on;
  SyncScreenSize();
}

void RenderSystem::AfterInput() {
  if (Input::GetKeyDown(Key::F11)) SetFullscreen(!fullscreen_);
}

void RenderSystem::DrawFrame() {
  SyncScreenSize();
  if (!renderer_) return;
  Engine& e = Engine::Get();
  Camera* cam = Camera::main();
  Rect view;
  if (cam) {
    Vec2 center = cam->center();
    // A camera at (2, 1) seeing 16 by 9 units gives a view with its corner at (-6, -3.5).
    view = {center.x - cam->viewWidth() / 2, center.y - cam->viewHeight() / 2, cam->viewWidth(), cam->viewHeight()};
    drawList_.Build(view, e.project());
  }
  // Under an opaque background that covers the view, clearing would only write every pixel twice.
  if (!cam || !drawList_.coversView()) {
    Color bg = cam ? cam->backgroundColor : Color::Black();
    SDL_Color c = ToSdlColor(bg);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
  }
  GeometryBatch& batch = batch_;
  // Given anew each frame, since SyncScreenSize may have closed the old renderer and made another.
  batch.SetRenderer(renderer_);
  if (cam) {
    WorldDrawContext ctx{batch, cam->ToScreen(), view};
    drawList_.Draw(ctx);
  }
  batch.Flush();
  DrawScreenCanvases(batch, e.screen().width, e.screen().height);
  batch.Flush();
}

void RenderSystem::Render() {
  if (!renderer_) return;
  if (!window_) {
    // Nobody looks at an offscreen frame: it is drawn when a screenshot wants it.
    SyncScreenSize();
    return;
  }
  DrawFrame();
  SDL_RenderPresent(renderer_);
}

bool RenderSystem::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!renderer_) return false;
  // A fresh frame is drawn because SDL does not promise the back buffer's contents after a
  // present. Should the renderer be lost on the way, the size query below fails and ends the call.
  DrawFrame();
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return false;
  // Rows are packed without padding: 1280 by 720 takes 5120 bytes a row and 3686400 in all.
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
    Log::Error("cannot read the frame back: ", SDL_GetError());
    return false;
  }
  // The frame is opaque, whatever blending left in the alpha channel.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool RenderSystem::Screenshot(const std::filesystem::path& file) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadFrame(rgba, w, h)) return false;
  std::error_code ec;
  // A failure here is not reported by itself; with the folder missing, the save below fails and is
  // logged.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The surface uses the memory of rgba without copying it, so the vector must stay alive and
  // unresized until the surface is freed.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error("screenshot ", file.string(), ": ", SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok) Log::Error("screenshot ", file.string(), ": ", IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng
