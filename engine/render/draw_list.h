#pragma once
// What the world pass draws: every drawable component (sprite renderers, particle emitters,
// world-space canvases, films) is listed here while it is enabled on an active object. Each
// frame those that are still active and inside the camera's view are sorted into drawing order:
// sorting layer rank (project settings), then order within the layer, then the creation order
// of the objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/rect.h"

namespace eng {

class Component;
class ProjectSettings;

struct WorldDrawContext {
  GeometryBatch& batch;
  Affine2 worldToScreen;  // world units to window pixels
  Rect view;              // the camera's view in world units
};

class WorldDrawable {
 public:
  WorldDrawable();
  virtual ~WorldDrawable();
  WorldDrawable(const WorldDrawable&) = delete;
  WorldDrawable& operator=(const WorldDrawable&) = delete;

  // The component that is this drawable: its active state and its object's creation order count.
  virtual const Component& drawableComponent() const = 0;
  virtual const std::string& drawSortingLayer() const = 0;
  virtual int drawSortingOrder() const = 0;
  // The world rectangle it would cover now; false when it has nothing to draw.
  virtual bool DrawBounds(Rect& out) = 0;
  virtual void Draw(WorldDrawContext& ctx) = 0;

  // Rank of the sorting layer, looked up once per layer name (unknown names draw as "Default").
  int SortingRank(const ProjectSettings& project);
  uint64_t drawSerial() const { return serial_; }

  // The component's OnEnable and OnDisable call these (and so does any override of them), so
  // that the world pass never walks the many drawables that sit switched off in pools.
  void ShowInWorld();
  void HideFromWorld();
  // The drawables shown now, kept in last frame's drawing order.
  static const std::vector<WorldDrawable*>& Shown();

 private:
  friend class WorldDrawList;
  static constexpr size_t kHidden = ~size_t{0};
  size_t index_ = kHidden;
  const Component* component_ = nullptr;  // drawableComponent(), kept while shown
  uint64_t serial_ = 0;
  const ProjectSettings* rankProject_ = nullptr;
  std::string rankName_;
  int rank_ = 0;
};

struct DrawItem {
  uint64_t key;       // sorting layer rank, then order
  uint64_t creation;  // the object's creation order
  uint64_t serial;    // the drawable's own creation, for drawables of one object
  WorldDrawable* drawable;
  bool operator<(const DrawItem& o) const {
    if (key != o.key) return key < o.key;
    if (creation != o.creation) return creation < o.creation;
    return serial < o.serial;
  }
};

class WorldDrawList {
 public:
  // Collects the active drawables that overlap `view` and sorts them.
  void Build(const Rect& view, const ProjectSettings& project);
  const std::vector<DrawItem>& items() const { return items_; }
  void Draw(WorldDrawContext& ctx);

 private:
  std::vector<DrawItem> items_;
  std::vector<WorldDrawable*> unlisted_;  // shown but not drawn this frame
};

}  // namespace eng
