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

WorldDrawable::WorldDrawable() {
  auto& all = Registry();
  index_ = all.size();
  serial_ = ++g_serial;
  all.push_back(this);
}

WorldDrawable::~WorldDrawable() {
  auto& all = Registry();
  WorldDrawable* last = all.back();
  all[index_] = last;
  last->index_ = index_;
  all.pop_back();
}

const std::vector<WorldDrawable*>& WorldDrawable::All() { return Registry(); }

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

void WorldDrawList::Build(const Rect& view, const ProjectSettings& project) {
  items_.clear();
  const auto& all = WorldDrawable::All();
  items_.reserve(all.size());
  for (WorldDrawable* d : all) {
    const Component& c = d->drawableComponent();
    if (!c.isActiveAndEnabled()) continue;
    Rect bounds;
    if (!d->DrawBounds(bounds) || !bounds.Overlaps(view)) continue;
    uint64_t rank = static_cast<uint32_t>(d->SortingRank(project));
    uint64_t order = static_cast<uint32_t>(d->drawSortingOrder()) ^ 0x80000000u;
    items_.push_back({(rank << 32) | order, c.gameObject().creationOrder(), d->drawSerial(), d});
  }
  std::sort(items_.begin(), items_.end());
}

void WorldDrawList::Draw(WorldDrawContext& ctx) {
  for (const DrawItem& it : items_) it.drawable->Draw(ctx);
}

}  // namespace eng
