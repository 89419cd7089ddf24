// Anchored layout in window pixels, and where pointer presses go.
#include <gtest/gtest.h>

#include "engine/ui/raycast_filter.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Rect;
using eng::Vec2;

class UiLayout : public testing_support::UiTest {};

TEST_F(UiLayout, RectanglesFollowAnchorsPivotAndTheWindow) {
  struct Case {
    const char* what;
    // The size is added to the span between the anchors. With both anchors at one point it is the
    // whole size; stretched over 1280 pixels, -40 gives 1240.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    int w, h;        // the window
    Rect expected;   // window pixels, top left origin
  };
  // Canvas y points up and window y points down, so 20 below the top is written -20. The scale is
  // the window height over 720: at 1280 x 960 it is 4/3, which turns 90 units into 120 pixels and
  // puts the left edge at 640 - 60 = 580.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1280, 720, {590, 335, 100, 50}},
      {"top left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 100}, 1280, 720, {10, 20, 200, 100}},
      {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, 1280, 720, {1225, 665, 50, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1280, 720, {20, 20, 1240, 680}},
      {"half-size window scales everything", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 100}, 640, 360, {5, 10, 100, 50}},
      {"a wider window keeps the height's scale", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, 2560, 720, {2505, 665, 50, 50}},
      {"a 4:3 window", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {90, 90}, 1280, 960, {580, 0, 120, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen(c.w, c.h);
    eng::SceneObject* canvas = MakeCanvas();
    auto* rt = MakeRect("r", canvas, c.pos, c.size, c.anchorMin, c.anchorMax, c.pivot);
    Rect r = rt->ScreenRect();
    EXPECT_NEAR(r.x, c.expected.x, 0.01);
    EXPECT_NEAR(r.y, c.expected.y, 0.01);
    EXPECT_NEAR(r.w, c.expected.w, 0.01);
    EXPECT_NEAR(r.h, c.expected.h, 0.01);
    // No frame runs inside this loop, so the canvas has to go at once rather than at the end of a
    // frame.
    eng::DestroyImmediate(canvas);
  }
}

TEST_F(UiLayout, ChildrenLayOutInTheirParentAndScaleWithIt) {
  eng::SceneObject* canvas = MakeCanvas();
  auto* panel = MakeRect("panel", canvas, {10, -20}, {200, 100}, {0, 1}, {0, 1}, {0, 1});
  auto* child = MakeRect("child", &panel->gameObject(), {0, 0}, {-20, -20}, {0, 0}, {1, 1});
  EXPECT_EQ(child->ScreenRect(), (Rect{20, 30, 180, 80}));
  // Scaling the panel about its top left pivot scales the child with it.
  panel->transform().SetLocalScale({2, 2, 1});
  // The panel's corner stays at (10, 20) while the child's inset of 10 doubles to 20, which gives
  // (30, 40).
  EXPECT_EQ(child->ScreenRect(), (Rect{30, 40, 360, 160}));
  EXPECT_TRUE(child->ContainsScreenPoint({200, 100}));
  // This point was inside the child before the scaling, when its left edge was at 20; the edge is
  // now at 30.
  EXPECT_FALSE(child->ContainsScreenPoint({25, 100}));
  // The anchored position is the object's local position, so moving that moves the rectangle.
  panel->transform().SetLocalScale({1, 1, 1});
  panel->transform().SetLocalPosition({110, -20, 0});
  EXPECT_EQ(panel->ScreenRect(), (Rect{110, 20, 200, 100}));
  EXPECT_EQ(panel->anchoredPosition(), (Vec2{110, -20}));
}

// Two buttons share the centre of the window: lower covers x 490 to 790 and upper, made after it,
// x 590 to 690. The members are public because the case table's lambdas reach them through a
// UiHits reference, which C++ does not allow for protected members from a derived test class.
class UiHits : public testing_support::UiTest {
 public:
  void SetUp() override {
    // The base fixture has to be set up first, since Build makes its objects through it.
    UiTest::SetUp();
    Build();
  }
  void Build() {
    canvas_ = MakeCanvas();
    lower_ = MakeButton("lower", canvas_, {0, 0}, {300, 200}, eng::Color(0, 0, 1));
    upper_ = MakeButton("upper", canvas_, {0, 0}, {100, 100}, eng::Color(1, 0, 0));
  }
  eng::SceneObject* canvas_ = nullptr;
  eng::Button* lower_ = nullptr;
  eng::Button* upper_ = nullptr;
};

class Refuse : public eng::RaycastFilter {
 public:
  bool IsRaycastLocationValid(Vec2) override { return false; }
};

TEST_F(UiHits, PressesGoToTheTopmostAcceptingGraphic) {
  const Vec2 centre{640, 360};
  struct Case {
    const char* what;
    std::function<void(UiHits&)> arrange;
    std::vector<std::string> clicks;
  };
  // An empty list means that neither button was clicked, so the press did not fall through to
  // lower. That is the difference between a button that cannot act, which still blocks, and a
  // graphic that is inactive, no target or filtered out, which lets the press pass.
  const Case cases[] = {
      {"the later sibling is on top", [](UiHits&) {}, {"upper"}},
      {"a graphic that is no raycast target lets the press through",
       [](UiHits& t) { t.upper_->GetComponent<eng::Image>()->raycastTarget = false; }, {"lower"}},
      {"a raycast filter that refuses the point lets it through",
       [](UiHits& t) { t.upper_->gameObject().AddComponent<Refuse>(); }, {"lower"}},
      {"a filter on a parent refuses for its children too",
       [](UiHits& t) { t.canvas_->AddComponent<Refuse>(); }, {}},
      {"a disabled button takes the press and does nothing", [](UiHits& t) { t.upper_->interactable = false; }, {}},
      {"a switched-off button component is passed over", [](UiHits& t) { t.upper_->SetEnabled(false); }, {}},
      {"an inactive button is not there", [](UiHits& t) { t.upper_->gameObject().SetActive(false); }, {"lower"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes the buttons or the canvas, so both are built anew. The old button pointers
    // dangle until Build replaces them.
    eng::DestroyImmediate(canvas_);
    Build();
    c.arrange(*this);
    Click(centre);
    EXPECT_EQ(clicks_, c.clicks);
    clicks_.clear();
  }
}

TEST_F(UiHits, ClickNeedsTheReleaseOverTheButtonThatTookThePress) {
  Press({640, 360});
  Release({780, 360});  // off the upper button, over the lower one
  EXPECT_TRUE(clicks_.empty());
  // The reverse way round: x 780 is on lower alone, and the release at the centre is over upper,
  // which covers lower there.
  Press({780, 360});
  Release({640, 360});
  EXPECT_TRUE(clicks_.empty());
  Press({640, 360});
  // A small move within the button does not cost the click.
  Mouse(eng::InputEvent::MouseMove, {645, 362});
  Release({645, 362});
  EXPECT_EQ(clicks_, std::vector<std::string>{"upper"});
}

TEST_F(UiHits, DisabledButtonShowsItsDisabledTint) {
  MakeCamera();
  upper_->interactable = false;
  Grab();
  // Red at half opacity and 78% over blue.
  EXPECT_TRUE(testing_support::Near(Pixel(640, 360), {99, 0, 128}, 8)) << Pixel(640, 360);
  upper_->interactable = true;
  Grab();
  EXPECT_EQ(Pixel(640, 360), kRed);
  // Held down, it shows the pressed tint.
  Press({640, 360});
  Grab();
  // The pressed tint is opaque: red is 255 * 0.78, about 199, and no blue shows.
  EXPECT_TRUE(testing_support::Near(Pixel(640, 360), {199, 0, 0}, 3)) << Pixel(640, 360);
  Release({640, 360});
}

TEST_F(UiHits, CanvasesAreHitByTheirSortOrderAndTheirInputSwitch) {
  eng::SceneObject* front = MakeCanvas("front", 5);
  MakeButton("front button", front, {0, 0}, {50, 50});
  // Made later but sorted below.
  eng::SceneObject* back = MakeCanvas("back", -1);
  MakeButton("back button", back, {0, 0}, {50, 50});
  Click({640, 360});
  EXPECT_EQ(clicks_, std::vector<std::string>{"front button"});
  clicks_.clear();
  // Switching off a canvas's raycaster takes the whole canvas out of the hit test. The press goes
  // on to the next canvas by sort order, so upper gets it and not the back button at -1.
  front->AddComponent<eng::GraphicRaycaster>()->SetEnabled(false);
  Click({640, 360});
  EXPECT_EQ(clicks_, std::vector<std::string>{"upper"});
}

TEST_F(UiHits, TouchesPressButtonsWhenTheMouseStandsInForFingers) {
  engine().input().SetMouseSimulatesTouch(true);
  Click({640, 360});
  // Exactly one entry: a click that also stands in for a finger must not count twice.
  EXPECT_EQ(clicks_, std::vector<std::string>{"upper"});
}

}  // namespace
