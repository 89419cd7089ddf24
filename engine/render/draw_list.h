#pragma once
// What the world pass draws: every drawable component (sprite renderers, particle emitters,
// world-space canvases, films) is listed here while it is enabled on an active object. Each
// frame those that are still active and inside the camera's view are sorted into drawing order:
// sorting layer rank (project settings), then order within the layer, then the creation order
// of the objects. What lies wholly under an opaque drawable in front of it is not drawn, and a
// drawable half under one is told the part still seen, so that each pixel of the background is
// written about once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/geometry_batch.h"
#include "engine/render/rect.h"

namespace eng {

class Component;
class ProjectSettings;

// Everywhere: a clip that cuts nothing.
inline constexpr Rect kNoClip{-1e30f, -1e30f, 2e30f, 2e30f};

struct WorldDrawContext {
  GeometryBatch& batch;
  Affine2 worldToScreen;  // world units to window pixels
  Rect view;              // the camera's view in world units
  // The part of this drawable still seen (world units): the rest is outside the view or under
  // opaque drawables in front. A drawable may draw past it; it need not.
  Rect clip = kNoClip;
  // The opaque rectangles of the drawables in front of this one (world units, inside the view),
  // for a big drawable that can leave out what they hide beyond its clip; `coverCount` of them.
  const Rect* covers = nullptr;
  size_t coverCount = 0;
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
  // The world rectangle it covers with opaque pixels now, when it has one (asked only of
  // drawables that said they may have one).
  virtual bool OpaqueBounds(Rect&) { return false; }
  // More of its opaque rectangles (a big picture's opaque pieces beside the largest one), added
  // to `out`; they only spare the drawables behind that leave out what is in front of them.
  virtual void MoreOpaqueBounds(std::vector<Rect>& out) { (void)out; }

  // Rank of the sorting layer, looked up once per layer name (unknown names draw as "Default").
  int SortingRank(const ProjectSettings& project);
  uint64_t drawSerial() const { return serial_; }

  // The component's OnEnable and OnDisable call these (and so does any override of them), so
  // that the world pass never walks the many drawables that sit switched off in pools.
  void ShowInWorld();
  void HideFromWorld();
  // The drawables shown now, kept in last frame's drawing order.
  static const std::vector<WorldDrawable*>& Shown();

 protected:
  // Set by drawables that can hide what lies behind them.
  void SetMayCover(bool may) { mayCover_ = may; }

 private:
  friend class WorldDrawList;
  static constexpr size_t kHidden = ~size_t{0};
  size_t index_ = kHidden;
  const Component* component_ = nullptr;  // drawableComponent(), kept while shown
  uint64_t creation_ = 0;                 // its object's creation order, which never changes
  uint64_t serial_ = 0;
  const ProjectSettings* rankProject_ = nullptr;
  std::string rankName_;
  int rank_ = 0;
  bool mayCover_ = false;
};

struct DrawItem {
  uint64_t key;       // sorting layer rank, then order
  uint64_t creation;  // the object's creation order
  uint64_t serial;    // the drawable's own creation, for drawables of one object
  WorldDrawable* drawable;
  Rect clip;  // the part in the view, less what is covered
  uint32_t coversInFront = 0;  // how many of the list's covers lie in front of it
  bool operator<(const DrawItem& o) const {
    if (key != o.key) return key < o.key;
    if (creation != o.creation) return creation < o.creation;
    return serial < o.serial;
  }
};

class WorldDrawList {
 public:
  // Collects the active drawables that overlap `view`, sorts them and drops those covered.
  void Build(const Rect& view, const ProjectSettings& project);
  const std::vector<DrawItem>& items() const { return items_; }
  // Whether opaque drawables cover the whole view (nothing under them need be cleared).
  bool coversView() const { return coversView_; }
  void Draw(WorldDrawContext& ctx);

 private:
  void Cover(const Rect& view);
  std::vector<DrawItem> items_;
  std::vector<Rect> covers_;
  std::vector<Rect> allCovers_;  // every opaque rectangle seen, from the front back
  bool coversView_ = false;
  std::vector<WorldDrawable*> unlisted_;  // shown but not drawn this frame
};

}  // namespace eng
