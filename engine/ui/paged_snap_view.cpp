/*
 * Keeps a strip of pages resting on, or moving towards, one target page. The content's x position
 * is the only record of where the strip is: drags write it directly, while SetTarget picks a page,
 * tells the listeners and starts a glide that Update carries out. Page p rests at baseX_ minus p
 * page widths, so moving to later pages makes x smaller. Init must set the page count before a
 * drag can begin; Start does it when the game has not.
 */
#include "engine/ui/paged_snap_view.h"

#include <cmath>

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT_BASE(PagedSnapView, UiElement) {
  t.Field("content", &PagedSnapView::content)
      .Field("pageWidth", &PagedSnapView::pageWidth)
      .Field("layoutPages", &PagedSnapView::layoutPages)
      .Field("swipeSpeed", &PagedSnapView::swipeSpeed)
      .Field("flickDistance", &PagedSnapView::flickDistance)
      .Field("flickSeconds", &PagedSnapView::flickSeconds)
      .Field("glideRate", &PagedSnapView::glideRate)
      .Field("selfMoving", &PagedSnapView::selfMoving)
      .Field("onPageChanged", &PagedSnapView::onPageChanged);
}

float PagedSnapView::PageWidth() const {
  if (pageWidth > 0) return pageWidth;
  float w = PlacementOf(gameObject()).rect.w;
  // The 1 keeps NearestPage from dividing by zero while the view has no width.
  return w > 0 ? w : 1;
}

float PagedSnapView::ContentX() const {
  RectTransform* c = content.Get();
  return c ? c->anchoredPosition().x : 0;
}

void PagedSnapView::SetContentX(float x) {
  if (RectTransform* c = content.Get()) c->SetAnchoredPosition({x, c->anchoredPosition().y});
}

void PagedSnapView::LayOut() {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!layoutPages) {
    // Takes the strip's present position as the rest position of the target page. With x -50, page
    // 2 and width 300, the base is 550, and OffsetOf(2) gives -50 again.
    baseX_ = c->anchoredPosition().x + static_cast<float>(target_) * PageWidth();
    return;
  }
  float w = PageWidth();
  int n = 0;
  for (Transform* child : c->transform().children()) {
    SceneObject& page = child->gameObject();
    // Skipped children leave no gap, since n counts only the pages placed.
    if (page.IsDestroyed() || !page.activeSelf()) continue;
    RectTransform* rt = page.GetComponent<RectTransform>();
    if (!rt) rt = page.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {w, 0};
    // Pages are placed by their centres: at width 300 they sit at 150, 450 and 750.
    rt->SetAnchoredPosition({w * (static_cast<float>(n) + 0.5f), 0});
    ++n;
  }
  // The strip starts at the view's left edge and is as long as its pages.
  c->anchorMin = {0, 0};
  c->anchorMax = {0, 1};
  c->pivot = {0, 0.5f};
  c->sizeDelta = {w * static_cast<float>(std::max(n, pages_)), 0};
  baseX_ = 0;
  laidOutWidth_ = w;
}

void PagedSnapView::Init(int pageCount, int startPage) {
  inited_ = true;
  // The count comes first because Clamp reads it, and the target before LayOut, which may derive
  // the base from it. Listeners are not told of the starting page.
  pages_ = std::max(0, pageCount);
  target_ = Clamp(startPage);
  LayOut();
  dragging_ = false;
  gliding_ = false;
  SetContentX(OffsetOf(target_));
}

void PagedSnapView::Start() {
  if (inited_) return;
  int n = 0;
  if (RectTransform* c = content.Get())
    for (Transform* child : c->transform().children())
      if (!child->gameObject().IsDestroyed() && child->gameObject().activeSelf()) ++n;
  Init(n, 0);
}

int PagedSnapView::NearestPage() const {
  float w = PageWidth();
  // With base 0 and width 300, x -430 gives 1.43 and so page 1, while x -460 gives 1.53 and page
  // 2.
  return Clamp(static_cast<int>(std::lround((baseX_ - ContentX()) / w)));
}

int PagedSnapView::currentPage() const { return dragging_ ? NearestPage() : target_; }

void PagedSnapView::SetTarget(int page) {
  page = Clamp(page);
  // Set before the comparison, so a drag released nearest its starting page still glides back
  // although no change is reported.
  gliding_ = true;
  if (page == target_) return;
  target_ = page;
  const std::string text = std::to_string(page);
  InvokeUiCalls(onPageChanged, name(), &text);
  // Iterates over a copy, so a listener may add or remove listeners during the call; one removed
  // this way is still called this time.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(page);
}

void PagedSnapView::GlideToPage(int page) {
  dragging_ = false;
  SetTarget(page);
}

void PagedSnapView::JumpToPage(int page) {
  dragging_ = false;
  SetTarget(page);
  // Listeners have already run with the strip at its old place. Clearing the glide afterwards
  // undoes what SetTarget started.
  SetContentX(OffsetOf(target_));
  gliding_ = false;
}

int PagedSnapView::AddPageChangedListener(std::function<void(int)> listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void PagedSnapView::RemovePageChangedListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

float PagedSnapView::LocalX(Vec2 screen) const {
  // Working in the view's own space keeps drag distances and speeds in canvas units at any scale.
  // A transform that cannot be inverted falls back to window pixels.
  Affine2 m = PlacementOf(gameObject()).toScreen;
  return m.Determinant() == 0 ? screen.x : m.Inverse().Apply(screen).x;
}

void PagedSnapView::OnBeginDrag(const PointerEventData& e) {
  if (!IsInteractable() || pages_ <= 0) return;
  dragging_ = true;
  gliding_ = false;
  dragStartPage_ = target_;
  dragStartX_ = ContentX();
  pressLocalX_ = LocalX(e.pressPosition);
  pressTime_ = e.pressTime;
  samples_.clear();
  // The press itself is the first sample: a flick made between two frames still has a speed.
  samples_.emplace_back(e.pressTime, pressLocalX_);
  samples_.emplace_back(e.time, LocalX(e.position));
}

void PagedSnapView::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  if (selfMoving) {
    // The game took the strip over: the drag ends where it is.
    dragging_ = false;
    SetTarget(NearestPage());
    return;
  }
  float x = LocalX(e.position);
  // Samples older than a tenth of a second are then dropped, down to two, so the speed reflects
  // the end of the drag and not its average.
  samples_.emplace_back(e.time, x);
  while (samples_.size() > 2 && e.time - samples_.front().first > 0.1) samples_.erase(samples_.begin());
  float wanted = dragStartX_ + (x - pressLocalX_);
  // Past the first and last page the strip follows at half speed.
  float hi = OffsetOf(0), lo = OffsetOf(std::max(0, pages_ - 1));
  // With the first page at 0, a wanted position of 80 shows as 40.
  if (wanted > hi) wanted = hi + (wanted - hi) * 0.5f;
  if (wanted < lo) wanted = lo + (wanted - lo) * 0.5f;
  SetContentX(wanted);
}

void PagedSnapView::OnEndDrag(const PointerEventData& e) {
  if (!dragging_) return;
  // The release counts as a last move, so the strip and the samples include it. That move ends the
  // drag itself if selfMoving is set, hence the second check.
  OnDrag(e);
  if (!dragging_) return;
  dragging_ = false;
  float speed = 0;
  if (samples_.size() >= 2) {
    double dt = samples_.back().first - samples_.front().first;
    if (dt > 1e-6) speed = static_cast<float>((samples_.back().second - samples_.front().second) / dt);
  }
  // A short flick is raised to exactly the swipe speed: 50 units in 0.2 seconds is only 250 a
  // second, yet it turns the page under the default settings.
  float moved = LocalX(e.position) - pressLocalX_;
  if (e.time - pressTime_ <= flickSeconds && std::fabs(moved) >= flickDistance)
    speed = moved < 0 ? -swipeSpeed : swipeSpeed;
  int page = NearestPage();
  // The page moves at least one from where the drag began, but a longer drag keeps its nearest
  // page: flung left from page 1, it goes to 2, or to 3 if that is nearer. SetTarget clamps the
  // result at the ends.
  if (speed <= -swipeSpeed) page = std::max(page, dragStartPage_ + 1);  // flung left: the next page
  else if (speed >= swipeSpeed) page = std::min(page, dragStartPage_ - 1);
  SetTarget(page);
}

void PagedSnapView::Update() {
  // A resized window changes the page width: the pages follow and the strip stays on its page.
  if (inited_ && layoutPages && pageWidth <= 0 && !dragging_ && std::fabs(PageWidth() - laidOutWidth_) > 0.01f) {
    LayOut();
    // A running glide needs no correction, as its goal is computed below from the new width.
    if (!gliding_) SetContentX(OffsetOf(target_));
  }
  if (!gliding_ || dragging_) return;
  float goal = OffsetOf(target_);
  float x = ContentX();
  float dt = Time::unscaledDeltaTime();
  // Covers a share of the remaining distance that depends on elapsed time, so the pace is the same
  // at any frame rate: at rate 12 and 1/60 second, about 18%. Unscaled time keeps it moving when
  // game time is slowed.
  float nx = x + (goal - x) * (1 - std::exp(-glideRate * dt));
  if (std::fabs(goal - nx) < 0.5f) {
    // The curve only approaches its goal, so the last half unit is closed at once to end the
    // glide.
    nx = goal;
    gliding_ = false;
  }
  SetContentX(nx);
}

}  // namespace eng
