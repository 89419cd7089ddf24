#pragma once
// Pictures for devices short of memory keep four bits a channel. Cutting each channel straight to
// its top four bits turns soft gradients (a sky, the glow round a lamp) into visible rings, so the
// colour channels are spread over the two nearest levels in a fixed 4x4 pattern: a flat area
// keeps its average colour, and a colour that falls exactly on a level stays exactly that level.
#include <cstdint>

struct SDL_Surface;

namespace eng {

// A new RGBA4444 surface from straight RGBA bytes (`pitch` bytes a row), or null (SDL's error).
SDL_Surface* ToLow16Bit(const uint8_t* rgba, int width, int height, int pitch);

}  // namespace eng
