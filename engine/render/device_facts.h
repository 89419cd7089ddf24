#pragma once
// What the game may ask about the machine it runs on. Get() reads the live values (the window,
// the display, the renderer, /proc/meminfo, the preferred locale); tests set their own with
// Override and go back to the live values with ClearOverride.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DeviceFacts {
  int screenWidth = 1280;    // window pixels
  int screenHeight = 720;
  int displayWidth = 1920;   // the display the window is on
  int displayHeight = 1080;
  int maxTextureSize = 16384;
  int systemMemoryMB = 0;
  std::string systemLanguage = "English";
  std::string platformName = "Linux";
  std::string appVersion;

  static DeviceFacts Get();
  static void Override(const DeviceFacts& facts);
  static void ClearOverride();

  // Filled by the renderer when it starts (0 from a renderer means "no limit": 16384 is kept).
  static void SetRendererMaxTextureSize(int size);

  // "en_US.UTF-8", "ru-RU", "de" -> "English", "Russian", "German"; unknown codes -> "English".
  static std::string LanguageFromLocale(std::string_view locale);
  // Total memory from a /proc/meminfo text ("MemTotal: 16314208 kB" -> 15931), 0 when absent.
  static int MemoryMBFromMeminfo(std::string_view text);
};

}  // namespace eng
