/*
 * Reads a PNG in two separate calls. The first looks at the leading 24 bytes for the size; the
 * second opens the file again, takes that size and a buffer made for it, and lets libpng write its
 * rows straight into the buffer. The file may have changed in between, so its size is compared
 * again before a row is written. An error inside libpng goes through OnError, which jumps back to
 * the setjmp in the decoder, and comes out as the returned text.
 */
#include "engine/render/png_decode.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace eng {

namespace {

constexpr int kMaxSide = 16384;

uint32_t BigEndian32(const unsigned char* p) {
  // Each byte is widened first, since a top byte of 128 or more shifted by 24 would not fit an
  // int. 00 00 01 2C gives 300.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp; the message is kept for the caller.
struct ErrorSink {
  std::string message;
};

// libpng requires that this never returns, so the message is stored before the jump.
void OnError(png_structp png, png_const_charp message) {
  if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png))) sink->message = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<PngSize> ReadPngSize(const std::filesystem::path& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  std::array<unsigned char, 24> head{};
  if (std::fread(head.data(), 1, head.size(), file.get()) != head.size()) return std::nullopt;
  if (png_sig_cmp(head.data(), 0, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  uint32_t w = BigEndian32(head.data() + 16), h = BigEndian32(head.data() + 20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return PngSize{static_cast<int>(w), static_cast<int>(h)};
}

std::string DecodePngRgba(const std::filesystem::path& path, PngSize size, uint8_t* pixels, int pitch,
                          const std::atomic<bool>& stop) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot open the file";
  ErrorSink sink;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  // Nothing with a destructor may be made between here and the end of the rows (longjmp).
  std::vector<png_bytep> rows(static_cast<size_t>(size.height));
  volatile bool stopped = false;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return sink.message.empty() ? std::string("the picture is damaged") : sink.message;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (static_cast<int>(png_get_image_width(png, info)) != size.width ||
      static_cast<int>(png_get_image_height(png, info)) != size.height)
    png_error(png, "the picture changed while it was read");
  // Whatever the file holds becomes 8-bit RGBA.
  const png_byte colour = png_get_color_type(png, info);
  // Expanding turns palettes into RGB, small greys into 8 bits and a tRNS chunk into alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // With a tRNS chunk the expansion has already added alpha; a filler is for pictures with
  // neither.
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  // An interlaced file takes seven passes over the same rows, each adding pixels to those already
  // there, so the buffer must stay untouched between passes.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(size.width) * 4) png_error(png, "unexpected row layout");
  for (int y = 0; y < size.height; ++y) rows[static_cast<size_t>(y)] = pixels + static_cast<size_t>(y) * pitch;
  for (int pass = 0; pass < passes && !stopped; ++pass)
    for (int y = 0; y < size.height; ++y) {
      if (stop.load(std::memory_order_relaxed)) {
        stopped = true;
        break;
      }
      png_read_row(png, rows[static_cast<size_t>(y)], nullptr);
    }
  // Reads the chunks after the pixels; damage there still fails the decode. After a stop, rows are
  // still unread, so this is skipped.
  if (!stopped) png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return stopped ? "stopped" : "";
}

}  // namespace eng
