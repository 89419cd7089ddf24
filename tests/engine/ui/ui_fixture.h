/*
 * Builds canvases, rectangles, images and buttons in code and feeds them mouse input through the
 * engine's own event queue. Each mouse helper comes down to Mouse, which injects one event and
 * runs one frame, so a test sees the interface after every step. Buttons made here append their
 * name to clicks_, which tests compare or clear between gestures.
 */
#pragma once
// Interface trees built by hand on a 1280x720 window (one canvas unit a pixel), with the event
// system running and helpers to press, drag and release the mouse frame by frame.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/render_fixture.h"

namespace testing_support {

class UiTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Screen(1280, 720);
    events_ = &engine().AddSystem(std::make_unique<eng::UiEventSystem>());
  }

  eng::SceneObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    eng::SceneObject* o = eng::SceneObject::Create(name);
    o->AddComponent<eng::Canvas>()->sortOrder = sortOrder;
    return o;
  }

  eng::RectTransform* MakeRect(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchoredPosition,
                               eng::Vec2 size, eng::Vec2 anchorMin = {0.5f, 0.5f}, eng::Vec2 anchorMax = {0.5f, 0.5f},
                               eng::Vec2 pivot = {0.5f, 0.5f}) {
    eng::SceneObject* o = eng::SceneObject::Create(name, parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
  }

  eng::Image* MakeImage(const std::string& name, eng::SceneObject* parent, eng::Vec2 at, eng::Vec2 size, eng::Color color) {
    auto* img = MakeRect(name, parent, at, size)->gameObject().AddComponent<eng::Image>();
    img->color = color;
    return img;
  }

  // A button that counts its clicks.
  eng::Button* MakeButton(const std::string& name, eng::SceneObject* parent, eng::Vec2 at, eng::Vec2 size,
                          eng::Color color = eng::Color::White()) {
    eng::Image* img = MakeImage(name, parent, at, size, color);
    auto* b = img->gameObject().AddComponent<eng::Button>();
    // The name is captured by value, since the parameter is a reference that may not outlive this
    // call.
    b->AddListener([this, name] { clicks_.push_back(name); });
    return b;
  }

  void Mouse(eng::InputEvent::Type type, eng::Vec2 at) {
    eng::InputEvent e{type};
    e.position = at;
    engine().InjectInput(e);
    Frames(1);
  }
  void Press(eng::Vec2 at) {
    // The pointer arrives one frame before the button goes down, so a press takes two frames.
    Mouse(eng::InputEvent::MouseMove, at);
    Mouse(eng::InputEvent::MouseDown, at);
  }
  void Release(eng::Vec2 at) { Mouse(eng::InputEvent::MouseUp, at); }
  void Click(eng::Vec2 at) {
    Press(at);
    Release(at);
  }
  // Drags in even steps, one a frame.
  void Drag(eng::Vec2 from, eng::Vec2 to, int frames) {
    Press(from);
    // Starts at 1 because Press already stands at the start, and the last step lands exactly on
    // the end, so Release adds no movement. From x 700 to 500 in 4 frames the moves go to 650,
    // 600, 550 and 500. The whole drag takes frames + 3 frames, which matters to tests that depend
    // on speed or time.
    for (int i = 1; i <= frames; ++i) Mouse(eng::InputEvent::MouseMove, eng::Vec2::Lerp(from, to, float(i) / float(frames)));
    Release(to);
  }

  eng::UiEventSystem* events_ = nullptr;
  std::vector<std::string> clicks_;
};

}  // namespace testing_support
