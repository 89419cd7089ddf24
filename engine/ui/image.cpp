/*
 * Draws a sprite or a flat colour into a node's rectangle. DrawUi chooses between a flat quad, a
 * grid of nine cells for a sliced sprite with borders, and a single quad that may be shrunk to
 * keep the sprite's proportions.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/render/texture.h"
#include "engine/scene/reflection.h"
#include "engine/ui/rect_transform.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(Image, Graphic) {
  t.Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  if (RectTransform* rt = GetComponent<RectTransform>()) {
    float k = CanvasUnitsPerPixel(*sprite);
    // Joining the anchors makes sizeDelta the whole size. At 50 pixels per unit k is 2, so a 64x32
    // sprite gives 128x64.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {static_cast<float>(sprite->w) * k, static_cast<float>(sprite->h) * k};
  }
}

void Image::DrawUi(UiDrawContext& ctx, const UiNode& node) {
  Color c = drawColor();
  if (c.a <= 0) return;
  Rect r = node.rect;
  if (!sprite) {
    ctx.RectQuad(nullptr, node, r, {0, 0, 1, 1}, c);
    return;
  }
  Texture* tex = sprite->texture.get();
  if (!tex) return;
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  Rect uv{sprite->x / tw, sprite->y / th, sprite->w / tw, sprite->h / th};

  if (type == ImageType::Sliced && !sprite->border.empty()) {
    const SpriteBorder& b = sprite->border;
    float k = CanvasUnitsPerPixel(*sprite);
    float l = b.left * k, rr = b.right * k, bo = b.bottom * k, to = b.top * k;
    // Borders wider than the rectangle shrink together.
    float sx = (l + rr) > r.w && (l + rr) > 0 ? r.w / (l + rr) : 1;
    float sy = (bo + to) > r.h && (bo + to) > 0 ? r.h / (bo + to) : 1;
    // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, leaving no middle column. The
    // texture coordinates below keep the full borders, so corners are squashed, not cropped.
    l *= sx, rr *= sx, bo *= sy, to *= sy;
    float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.y, r.y + bo, r.yMax() - to, r.yMax()};
    // Texture coordinates run down the picture: the bottom border is at the rectangle's far row.
    float us[4] = {uv.x, uv.x + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
    float vs[4] = {uv.yMax(), uv.yMax() - b.bottom / th, uv.y + b.top / th, uv.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !fillCenter) continue;
        Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        if (cell.w <= 0 || cell.h <= 0) continue;
        // vs falls as j grows, so the cell's upper edge, vs[j + 1], is the start and the height
        // comes out positive.
        Rect cuv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
        ctx.RectQuad(tex, node, cell, cuv, c);
      }
    return;
  }
  // A Sliced image whose sprite has no borders also arrives here and is drawn as Simple.
  if (preserveAspect && sprite->w > 0 && sprite->h > 0 && r.w > 0 && r.h > 0) {
    float aspect = static_cast<float>(sprite->w) / static_cast<float>(sprite->h);
    // A 200x100 sprite has aspect 2. In a 300x100 rectangle it becomes 200 wide, moved 50 in; in
    // 100x100 it becomes 50 high, moved 25 up.
    if (r.w / r.h > aspect) {
      float w = r.h * aspect;
      r = {r.x + (r.w - w) / 2, r.y, w, r.h};
    } else {
      float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) / 2, r.w, h};
    }
  }
  ctx.RectQuad(tex, node, r, uv, c);
}

}  // namespace eng
