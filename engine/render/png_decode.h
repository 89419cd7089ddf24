#pragma once
// PNG files read in two steps: the size from the header at once, the pixels later (on a worker
// thread), row by row so that a decode nobody needs any more can stop half-way.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace eng {

struct PngSize {
  int width = 0;
  int height = 0;
};

// The picture's size, when the file starts as a PNG with a sane header.
std::optional<PngSize> ReadPngSize(const std::filesystem::path& path);

// Decodes the file into straight RGBA bytes, `pitch` bytes a row, into a buffer of the size the
// header gave. Returns an empty text on success, else what went wrong. When `stop` turns true
// it gives up between rows and returns "stopped".
std::string DecodePngRgba(const std::filesystem::path& path, PngSize size, uint8_t* pixels, int pitch,
                          const std::atomic<bool>& stop);

}  // namespace eng
