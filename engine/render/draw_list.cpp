#include "engine/render/draw_list.h"

#include <algorithm>
#include <unordered_set>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/project_settings.h"

namespace eng {

namespace {
std::vector<WorldDrawable*>& Registry() {
  static std::vector<WorldDrawable*> all;
  return all;
}
uint64_t g_serial = 0;
}  // namespace

WorldDrawable::WorldDrawable() { serial_ = ++g_serial; }

WorldDrawable::~WorldDrawable() { HideFromWorld(); }

void WorldDrawable::ShowInWorld() {
  if (index_ != kHidden) return;
  component_ = &drawableComponent();
  creation_ = component_->gameObject().creationOrder();
  auto& shown = Registry();
  index_ = shown.size();
  shown.push_back(this);
}

void WorldDrawable::HideFromWorld() {
  if (index_ == kHidden) return;
  auto& shown = Registry();
  WorldDrawable* last = shown.back();
  shown[index_] = last;
  last->index_ = index_;
  shown.pop_back();
  index_ = kHidden;
}

const std::vector<WorldDrawable*>& WorldDrawable::Shown() { return Registry(); }

int WorldDrawable::SortingRank(const ProjectSettings& project) {
  const std::string& name = drawSortingLayer();
  if (rankProject_ == &project && name == rankName_) return rank_;
  rankProject_ = &project;
  rankName_ = name;
  rank_ = project.SortingLayerRank(name);
  if (rank_ < 0) {
    static std::unordered_set<std::string> warned;
    if (warned.insert(name).second) Log::Warn("unknown sorting layer \"", name, "\": drawn as \"Default\"");
    rank_ = std::max(0, project.SortingLayerRank("Default"));
  }
  return rank_;
}

namespace {

// The list is built in last frame's drawing order, so it is sorted or nearly so: an insertion
// sort finishes in a pass. Every item's key is unique, so the result is the one a full sort
// gives; a list that turns out far from sorted gets the full sort.
void SortDrawItems(std::vector<DrawItem>& items) {
  size_t budget = 4 * items.size() + 16;
  for (size_t i = 1; i < items.size(); ++i) {
    if (!(items[i] < items[i - 1])) continue;
    DrawItem moving = items[i];
    size_t j = i;
    do {
      items[j] = items[j - 1];
      --j;
    } while (j > 0 && moving < items[j - 1] && --budget > 0);
    items[j] = moving;
    if (budget == 0) {
      std::sort(items.begin(), items.end());
      return;
    }
  }
}

}  // namespace

void WorldDrawList::Build(const Rect& view, const ProjectSettings& project) {
  items_.clear();
  unlisted_.clear();
  auto& shown = Registry();
  items_.reserve(shown.size());
  for (WorldDrawable* d : shown) {
    const Component& c = *d->component_;
    Rect bounds;
    if (!c.isActiveAndEnabled() || !d->DrawBounds(bounds) || !bounds.Overlaps(view)) {
      unlisted_.push_back(d);
      continue;
    }
    uint64_t rank = static_cast<uint32_t>(d->SortingRank(project));
    uint64_t order = static_cast<uint32_t>(d->drawSortingOrder()) ^ 0x80000000u;
    items_.push_back({(rank << 32) | order, d->creation_, d->serial_, d, bounds});
  }
  SortDrawItems(items_);
  // The shown list takes this frame's drawing order (those not drawn after, as they were), for
  // the next frame to start from; mostly nothing moves, and nothing is written.
  size_t k = 0;
  auto place = [&](WorldDrawable* d) {
    if (shown[k] != d) {
      shown[k] = d;
      d->index_ = k;
    }
    ++k;
  };
  for (const DrawItem& it : items_) place(it.drawable);
  for (WorldDrawable* d : unlisted_) place(d);
  Cover(view);
  // Those wholly covered go; the order of the shown list keeps them.
  std::erase_if(items_, [](const DrawItem& it) { return it.clip.w <= 0 || it.clip.h <= 0; });
}

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() && inner.yMax() <= outer.yMax();
}

// `clip` less the part of it `cover` hides, when what is left is still a rectangle.
void CutAway(Rect& clip, const Rect& cover) {
  if (Inside(clip, cover)) {
    clip.w = clip.h = 0;
    return;
  }
  if (cover.x <= clip.x && cover.xMax() >= clip.xMax()) {
    // A band across the whole width: off the bottom or the top.
    if (cover.y <= clip.y && cover.yMax() > clip.y) {
      float top = clip.yMax();
      clip.y = cover.yMax();
      clip.h = top - clip.y;
    } else if (cover.yMax() >= clip.yMax() && cover.y < clip.yMax()) {
      clip.h = cover.y - clip.y;
    }
  } else if (cover.y <= clip.y && cover.yMax() >= clip.yMax()) {
    if (cover.x <= clip.x && cover.xMax() > clip.x) {
      float right = clip.xMax();
      clip.x = cover.xMax();
      clip.w = right - clip.x;
    } else if (cover.xMax() >= clip.xMax() && cover.x < clip.xMax()) {
      clip.w = cover.x - clip.x;
    }
  }
}

constexpr size_t kMostCovers = 8;
// Drawables that leave out what is in front of them see this many covers at most.
constexpr size_t kMostCoversInFront = 64;

}  // namespace

void WorldDrawList::Cover(const Rect& view) {
  // From the front back: each drawable is cut by the opaque ones in front of it, then may hide
  // those behind it. Few drawables are opaque (backgrounds, big walls), so the list stays short.
  covers_.clear();
  allCovers_.clear();
  coversView_ = false;
  for (size_t i = items_.size(); i-- > 0;) {
    DrawItem& it = items_[i];
    it.clip = Intersection(it.clip, view);
    it.coversInFront = static_cast<uint32_t>(allCovers_.size());
    for (const Rect& cover : covers_) {
      if (it.clip.w <= 0 || it.clip.h <= 0) break;
      CutAway(it.clip, cover);
    }
    if (it.clip.w <= 0 || it.clip.h <= 0 || !it.drawable->mayCover_) continue;
    Rect opaque;
    if (!it.drawable->OpaqueBounds(opaque)) continue;
    opaque = Intersection(opaque, view);
    if (opaque.w <= 0 || opaque.h <= 0) continue;
    if (Inside(view, opaque)) coversView_ = true;
    if (allCovers_.size() < kMostCoversInFront) allCovers_.push_back(opaque);
    const size_t more = allCovers_.size();
    it.drawable->MoreOpaqueBounds(allCovers_);
    // Only what lies in the view hides anything, and the list stays within its bound.
    size_t k = more;
    for (size_t j = more; j < allCovers_.size(); ++j) {
      Rect r = Intersection(allCovers_[j], view);
      if (r.w > 0 && r.h > 0 && k < kMostCoversInFront) allCovers_[k++] = r;
    }
    allCovers_.resize(k);
    if (covers_.size() < kMostCovers) {
      covers_.push_back(opaque);
    } else {
      // The smallest cover gives way to a bigger one.
      auto smallest = std::min_element(covers_.begin(), covers_.end(),
                                       [](const Rect& a, const Rect& b) { return a.w * a.h < b.w * b.h; });
      if (smallest->w * smallest->h < opaque.w * opaque.h) *smallest = opaque;
    }
  }
}

void WorldDrawList::Draw(WorldDrawContext& ctx) {
  for (const DrawItem& it : items_) {
    ctx.clip = it.clip;
    ctx.covers = allCovers_.data();
    ctx.coverCount = it.coversInFront;
    it.drawable->Draw(ctx);
  }
  ctx.clip = kNoClip;
  ctx.covers = nullptr;
  ctx.coverCount = 0;
}

}  // namespace eng
