/*
 * Moves pictures between memory and PNG files, with cairo doing the encoding and decoding. Saving
 * wraps the pixel vector in a surface, collects the PNG bytes in a string and writes the file only
 * when they differ from what it holds; loading copies cairo's rows into a tightly packed vector.
 * Both return false with a message on failure.
 */
#include "tools/assets/image.h"

#include <cstring>

#include <cairo.h>

#include "tools/assets/file_util.h"

namespace tools {

cairo_surface_t* Image::Surface() {
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                             width, height, width * 4);
}

namespace {
// Cairo delivers the PNG in pieces; `closure` is the string they are joined in.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool SavePng(Image& image, const std::filesystem::path& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "cannot write an empty picture to " + path.string();
    return false;
  }
  cairo_surface_t* s = image.Surface();
  std::string bytes;
  cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendBytes, &bytes);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot encode " + path.string() + ": " + cairo_status_to_string(st);
    return false;
  }
  // The write's return value does not tell an unchanged file from a failed one, so the error text
  // decides.
  std::string failure;
  WriteFileIfChanged(path, bytes, &failure);
  if (failure.empty()) return true;
  if (error) *error = failure;
  return false;
}

bool LoadPng(const std::filesystem::path& path, Image& out, std::string* error) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // Cairo returns a surface object on failure too, one that holds the status, so it is destroyed
  // on this path as well.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot read " + path.string() + ": " + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return false;
  }
  out = Image(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  // PNGs without alpha come back as RGB24: same layout, alpha byte undefined, so force it opaque.
  bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < out.height; ++y) {
    // Copied row by row, since cairo's stride may be wider than width * 4.
    std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width], data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(out.width) * 4);
    if (opaque)
      for (int x = 0; x < out.width; ++x) out.pixels[static_cast<size_t>(y) * out.width + x] |= 0xff000000u;
  }
  cairo_surface_destroy(s);
  return true;
}

}  // namespace tools
