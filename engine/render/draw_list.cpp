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
    items_.push_back({(rank << 32) | order, c.gameObject().creationOrder(), d->drawSerial(), d});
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
}

void WorldDrawList::Draw(WorldDrawContext& ctx) {
  for (const DrawItem& it : items_) it.drawable->Draw(ctx);
}

}  // namespace eng
