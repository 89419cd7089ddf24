#pragma once
// The window and the renderer. Each frame it draws the world through the main camera (sprites,
// particles and world-space canvases in drawing order, sprites outside the view skipped), then
// the screen-space canvases, and shows the result. Headless there is no window: drawing goes to
// an offscreen picture with the software renderer, and a frame is drawn only when a screenshot
// asks for one, through exactly the same code a window uses.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/scene/engine_system.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

struct RenderOptions {
  bool headless = true;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Tumbo Critters";
  std::filesystem::path icon;  // a PNG; a small drawn icon when empty or unreadable
};

class RenderSystem final : public EngineSystem {
 public:
  // The largest offscreen picture, and so the largest headless screen, in pixels a side.
  static constexpr int kOffscreenMaxSize = 8192;

  // The window takes its size from the engine's screen state.
  explicit RenderSystem(RenderOptions options = {});
  ~RenderSystem() override;

  bool ready() const { return renderer_ != nullptr; }
  bool headless() const { return !window_; }
  bool software() const { return software_; }
  int maxTextureSize() const { return maxTextureSize_; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);

  void AfterInput() override;
  void Render() override;
  void Shutdown() override;

  // Draws the current state of the game into the back buffer, without showing it.
  void DrawFrame();
  // Draws a frame and reads it back as RGBA bytes, rows from the top.
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
  // Draws a frame and saves it as a PNG (making the folder). False, logged, on failure.
  bool Screenshot(const std::filesystem::path& file);

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  const WorldDrawList& drawList() const { return drawList_; }

 private:
  bool OpenWindow();
  bool OpenOffscreen(int width, int height);
  void CloseRenderer();
  void SyncScreenSize();
  void SetIcon();

  RenderOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  bool software_ = false;
  bool fullscreen_ = false;
  bool videoInit_ = false;
  int maxTextureSize_ = 16384;
  WorldDrawList drawList_;
  GeometryBatch batch_;
};

}  // namespace eng
