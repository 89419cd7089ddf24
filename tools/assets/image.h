#pragma once
// An RGBA picture in cairo's layout (32-bit premultiplied ARGB, native endian, stride = width * 4),
// with PNG reading and writing through cairo.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace tools {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0u) {}
  bool empty() const { return width == 0 || height == 0; }

  // A cairo surface that draws into (or reads from) this picture. The caller destroys it; the
  // picture must outlive it and must not be resized meanwhile.
  cairo_surface_t* Surface();
};

bool SavePng(Image& image, const std::filesystem::path& path, std::string* error = nullptr);
bool LoadPng(const std::filesystem::path& path, Image& out, std::string* error = nullptr);

}  // namespace tools
