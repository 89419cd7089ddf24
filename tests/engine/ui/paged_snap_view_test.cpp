// The paged strip: snapping after drags and swipes, gliding, and the game moving it itself.
#include <gtest/gtest.h>

#include "engine/ui/paged_snap_view.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Vec2;

// Strip, pages and canvas all fill the 1280x720 window, so page p rests where the pages' anchored
// x is -1280 * p. The tests read that position, the page index and the list of reported changes.
class PagedView : public testing_support::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    eng::SceneObject* canvas = MakeCanvas();
    auto* strip = MakeRect("Strip", canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    view_ = strip->gameObject().AddComponent<eng::PagedSnapView>();
    pages_ = MakeRect("Pages", &strip->gameObject(), {0, 0}, {0, 0});
    for (int i = 0; i < 3; ++i) MakeImage("room" + std::to_string(i + 1), &pages_->gameObject(), {0, 0}, {10, 10}, eng::Color::White());
    view_->content = pages_;
    // Added before Init, so a change reported by Init itself would land in changes_. The first
    // test expects none.
    view_->AddPageChangedListener([this](int p) { changes_.push_back(p); });
    view_->Init(3, 1);
  }
  float X() const { return pages_->anchoredPosition().x; }
  // The cap of 300 frames makes a glide that never ends fail a later check instead of hanging the
  // run.
  void Settle() {
    for (int i = 0; i < 300 && view_->isGliding(); ++i) Frames(1);
  }
  eng::PagedSnapView* view_ = nullptr;
  eng::RectTransform* pages_ = nullptr;
  std::vector<int> changes_;
};

TEST_F(PagedView, PagesLieSideBySideAndTheStripStartsOnItsPage) {
  EXPECT_EQ(view_->currentPage(), 1);
  EXPECT_FLOAT_EQ(X(), -1280);
  // Child 1 was made 10x10, so the full window rectangle shows that the view has sized and placed
  // the page itself.
  auto* second = pages_->transform().GetChild(1)->gameObject().GetComponent<eng::RectTransform>();
  EXPECT_EQ(second->ScreenRect(), (eng::Rect{0, 0, 1280, 720})) << "page 2 fills the view";
  EXPECT_TRUE(changes_.empty());
}

TEST_F(PagedView, ReleasesSnapToTheNearestPageOrTheNextOneOfASwipe) {
  struct Case {
    const char* what;
    Vec2 from, to;
    int frames;
    int page;
  };
  // Distance and speed decide together. Half a page is 640 pixels: 200 pixels over 60 frames falls
  // short and returns, 800 over 120 passes it. The flicks cover only 60 to 150 pixels but move at
  // 10 or more a frame, so they turn a page all the same.
  const Case cases[] = {
      {"a slow short drag springs back", {700, 360}, {500, 360}, 60, 1},
      {"a slow drag past half a page goes on", {1100, 360}, {300, 360}, 120, 2},
      {"a quick flick to the left turns one page on", {800, 360}, {650, 360}, 4, 2},
      {"a quick flick to the right turns one page back", {500, 360}, {650, 360}, 4, 0},
      {"a short flick in one move, let go at once, turns a page", {700, 360}, {630, 360}, 1, 2},
      {"a short flick over a few frames turns a page", {700, 360}, {640, 360}, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_->JumpToPage(1);
    Drag(c.from, c.to, c.frames);
    EXPECT_TRUE(view_->isGliding());
    // The page index is already the target's at release, while the pages are still gliding there.
    EXPECT_EQ(view_->currentPage(), c.page);
    Settle();
    EXPECT_FALSE(view_->isGliding());
    EXPECT_FLOAT_EQ(X(), -1280.0f * c.page);
  }
  // The whole flick between two frames: the pointer moves and lets go in the same frame.
  view_->JumpToPage(1);
  Press({700, 360});
  // Both events are injected before one Frames call, because the Mouse helper would run a frame
  // after each.
  engine().InjectInput({.type = eng::InputEvent::MouseMove, .position = {620, 360}});
  engine().InjectInput({.type = eng::InputEvent::MouseUp, .position = {620, 360}});
  Frames(1);
  EXPECT_EQ(view_->currentPage(), 2);
  Settle();
  // A slow short drag is no flick, however it ends.
  view_->JumpToPage(1);
  // The same 60 pixels turned a page above in 6 frames. Over 30 frames it is 2 pixels a frame and
  // counts as a drag.
  Drag({700, 360}, {640, 360}, 30);
  EXPECT_EQ(view_->currentPage(), 1);
  // The flick at the first page has nowhere to go.
  view_->JumpToPage(0);
  Drag({500, 360}, {650, 360}, 4);
  Settle();
  EXPECT_EQ(view_->currentPage(), 0);
  EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(PagedView, WhileTheGameMovesItDragsAreIgnored) {
  view_->selfMoving = true;
  EXPECT_FALSE(view_->IsInteractable());
  // 1000 pixels in 10 frames would turn the page both by distance and by speed, so staying put can
  // only come from selfMoving.
  Drag({1100, 360}, {100, 360}, 10);
  EXPECT_FLOAT_EQ(X(), -1280);
  EXPECT_FALSE(view_->isGliding());
  EXPECT_EQ(view_->currentPage(), 1);
  // The game's own glide runs, clamped to the pages there are.
  view_->GlideToPage(7);
  EXPECT_EQ(view_->currentPage(), 2);
  EXPECT_TRUE(view_->isGliding());
  // Two frames in, the pages must lie strictly between the two rest positions, which tells a glide
  // from a jump.
  Frames(2);
  EXPECT_LT(X(), -1280);
  EXPECT_GT(X(), -2560);
  Settle();
  EXPECT_FLOAT_EQ(X(), -2560);
  // One report for the whole glide, carrying the clamped page 2 and not the requested 7.
  EXPECT_EQ(changes_, std::vector<int>{2});
  view_->selfMoving = false;
  Drag({300, 360}, {1200, 360}, 60);
  Settle();
  EXPECT_EQ(view_->currentPage(), 1);
}

TEST_F(PagedView, AButtonOnAPageLosesItsClickWhenThePressBecomesADrag) {
  // The button covers x 440 to 840 around the window's centre. The drag below starts and ends
  // inside it, so the click is lost to the dragging and not to leaving the button.
  auto* button = MakeButton("enter", &pages_->transform().GetChild(1)->gameObject(), {0, 0}, {400, 400});
  (void)button;
  Click({640, 360});
  EXPECT_EQ(clicks_, std::vector<std::string>{"enter"});
  clicks_.clear();
  Drag({640, 360}, {560, 360}, 40);  // slowly: a quick one would be a flick and turn the page
  EXPECT_TRUE(clicks_.empty());
  Settle();
  EXPECT_EQ(view_->currentPage(), 1);
}

}  // namespace
