#pragma once
// Pictures for devices short of memory keep 16 bits a pixel: opaque pictures (skies, menu
// backdrops) five, six and five bits of red, green and blue, pictures with see-through parts four
// bits a channel. Cutting each channel straight to its top bits turns soft gradients (a sky, the
// glow round a lamp) into visible rings, and spreading them in a fixed pattern shows that pattern
// as a grid, so each pixel's rounding error is carried on to its neighbours not yet done (error
// diffusion, row by row in alternating directions, each pixel sharing its error out by one of a
// few weightings picked by its place): a flat area keeps its average colour without any regular
// pattern, even between two levels, and a colour that falls exactly on a level stays that level.
// Alpha is rounded, never spread, so cut-out edges stay clean.
#include <cstdint>

struct SDL_Surface;

namespace eng {

// A new RGB565 surface (every pixel opaque) or RGBA4444 one from straight RGBA bytes (`pitch`
// bytes a row), or null (SDL's error).
SDL_Surface* ToLow16Bit(const uint8_t* rgba, int width, int height, int pitch);

}  // namespace eng
