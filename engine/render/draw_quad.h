#pragma once
// A textured quad as the world's draw list keeps it for one frame: what a sprite hands the list
// when the list is built, so that drawing reads the list's own records in order instead of going
// back to every drawable (and its object) a second time.
#include <SDL.h>

#include <cstddef>

#include "engine/base/math.h"

namespace eng {

class Texture;
struct WorldDrawContext;

struct DrawQuad {
  Texture* texture = nullptr;
  Vec2 world[4];  // world units, counter-clockwise from the bottom left
  Vec2 uv[4];
  SDL_Color rgba{255, 255, 255, 255};
  bool upright = true;  // neither turned nor sheared: it can be cut to the part still seen
  bool unfaded = true;  // fully opaque colour: its opaque part may draw without blending
  // The picture's opaque part in fractions (s across from the left, t up from the bottom);
  // s0 >= s1 when it has none.
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

// A part of a picture cut at build time, in the fractions above; an opaque part of an unfaded
// picture draws without blending.
struct QuadPiece {
  float s0, t0, s1, t1;
  bool opaque;
};

// Appends the quad's triangles: only the part inside ctx.clip when it is upright, its opaque
// part unblended and the bands around it blended.
void DrawQuadInto(const DrawQuad& quad, WorldDrawContext& ctx);

// The same for a big picture cut into pieces: each piece inside ctx.clip, less what the covers
// in front of it (ctx.covers) hide.
void DrawPiecesInto(const DrawQuad& quad, const QuadPiece* pieces, size_t count, WorldDrawContext& ctx);

}  // namespace eng
