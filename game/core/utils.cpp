/*
 * Works out the camera size, keeps the installation's identifier in the preferences, and turns
 * room and level numbers into stored keys and scene names, with one function reading an eliminator
 * name back.
 */
#include "game/core/utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <random>

#include "engine/render/screen.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"

namespace game {

float Utils::GetSizeForCamera(int width, int height) {
  if (width <= 0 || height <= 0) return Constants::MIN_FOR_CAMERA;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Between the limits, size times aspect stays 8.195556: 1920x1080 gives about 4.61 and 1024x768
  // about 6.147. A square screen would give 8.196 and is cut to the maximum.
  return std::clamp(8.195556f / aspect, Constants::MIN_FOR_CAMERA, Constants::MAX_FOR_CAMERA);
}

float Utils::GetSizeForCamera() { return GetSizeForCamera(eng::Screen::width(), eng::Screen::height()); }

namespace {
// A random 128-bit identifier in its usual text form. It names this installation, so it comes
// from the system's entropy, not from the game's seeded generator (every player would share it).
std::string NewDeviceIdentifier() {
  std::random_device rd;
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t r = rd();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4, random
  // Only the top two bits are forced, to 10, so 0xff becomes 0xbf.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the usual variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The hyphens split the 32 digits 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0f];
  }
  return out;
}
}  // namespace

std::string Utils::getNumOfThis() {
  auto& prefs = eng::Engine::Get().prefs();
  if (!prefs.HasKey(Constants::DEVICE_ID_KEY)) {
    prefs.SetString(Constants::DEVICE_ID_KEY, NewDeviceIdentifier());
    prefs.Save();
  }
  return prefs.GetString(Constants::DEVICE_ID_KEY);
}

std::string Utils::LevelKey(int room, int level) {
  // The hyphen keeps pairs apart: room 1, level 12 and room 11, level 2 would both read 112
  // without it.
  return std::string(Constants::PREFIX_LEVEL_STATE_KEY) + std::to_string(room) + "-" + std::to_string(level);
}

std::string Utils::RoomKey(int room) { return std::string(Constants::PREFIX_ROOM_STATE_KEY) + std::to_string(room); }

std::string Utils::EliminatorLevelKey(int level) {
  return std::string(Constants::PREFIX_LEVEL_ELIMINATOR_STATE_KEY) + std::to_string(level);
}

std::string Utils::LevelSceneName(int room, int level) { return std::to_string(room) + "-" + std::to_string(level); }

std::string Utils::EliminatorSceneName(int level) { return "E" + std::to_string(level); }

int Utils::EliminatorLevelOfScene(std::string_view scene) {
  if (scene.size() < 2 || scene[0] != 'E') return 0;
  int level = 0;
  auto [end, ec] = std::from_chars(scene.data() + 1, scene.data() + scene.size(), level);
  // The whole rest must be a number without a leading zero, so E07 and E7x give 0. E-3 does parse,
  // and falls to the range check below.
  if (ec != std::errc() || end != scene.data() + scene.size() || scene[1] == '0') return 0;
  return level >= 1 && level <= Constants::ELIMINATOR_LEVELS ? level : 0;
}

}  // namespace game
