#pragma once
// A horizontal strip of pages that snaps to whole pages. The pages are the children of
// `content`, laid side by side one view-width apart (unless `layoutPages` is off and the
// designer placed them). Dragging moves the strip; on release it glides to the nearest page, or
// to the next page in the direction of a swipe: a release at `swipeSpeed` or faster, or a
// quick short flick (at least `flickDistance` within `flickSeconds` of the press, however it
// ends). While `selfMoving` is set (the game moves the strip itself) drags are ignored.
#include <functional>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_element.h"

namespace eng {

class PagedSnapView : public UiElement {
 public:
  Handle<RectTransform> content;
  float pageWidth = 0;     // canvas units; 0: the view's own width
  bool layoutPages = true;
  float swipeSpeed = 600;  // canvas units a second that make a release a swipe
  float flickDistance = 40;
  float flickSeconds = 0.25f;
  float glideRate = 12;    // how fast a glide closes in (per second)
  bool selfMoving = false;
  std::vector<UiCall> onPageChanged;  // given the new page (zero-based) when the method takes a text

  // Sets the number of pages and jumps to `startPage` (clamped).
  void Init(int pageCount, int startPage);
  int pageCount() const { return pages_; }
  // The page it rests on or glides to; while dragged, the page nearest the strip's position.
  int currentPage() const;
  bool isGliding() const { return gliding_; }
  bool isDragging() const { return dragging_; }
  void GlideToPage(int page);
  void JumpToPage(int page);
  int AddPageChangedListener(std::function<void(int)> listener);
  void RemovePageChangedListener(int id);

  const char* elementKind() const override { return "paged view"; }
  bool IsInteractable() const override { return isActiveAndEnabled() && !selfMoving; }
  bool handlesDrag() const override { return true; }
  bool catchesPointer() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

  void Start() override;
  void Update() override;

 private:
  float PageWidth() const;
  int Clamp(int page) const { return page < 0 ? 0 : page >= pages_ ? std::max(0, pages_ - 1) : page; }
  float OffsetOf(int page) const { return baseX_ - static_cast<float>(page) * PageWidth(); }
  float ContentX() const;
  void SetContentX(float x);
  int NearestPage() const;
  void SetTarget(int page);
  float LocalX(Vec2 screen) const;
  void LayOut();

  bool inited_ = false;
  int pages_ = 0;
  int target_ = 0;
  float baseX_ = 0;
  float laidOutWidth_ = 0;
  bool gliding_ = false;
  bool dragging_ = false;
  int dragStartPage_ = 0;
  float dragStartX_ = 0;
  float pressLocalX_ = 0;
  double pressTime_ = 0;
  std::vector<std::pair<double, float>> samples_;  // (real time, pointer x in view space)
  std::vector<std::pair<int, std::function<void(int)>>> listeners_;
  int nextId_ = 1;
};

}  // namespace eng
