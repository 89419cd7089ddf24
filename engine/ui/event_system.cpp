/*
 * Turns mouse, touch and key input into calls on interface elements, and reports what the
 * interface shows. AfterInput drives it: keys move the focus or click a button, while the pointer
 * goes through PointerDown, PointerMove and PointerUp. Each of these finds its element with
 * Raycast, which lays out the canvases afresh and searches them front to back, and then climbs to
 * the nearest ancestor that handles the press or drag. Handles to the pressed, dragged, hovered
 * and focused elements carry the state between frames, as any callback may destroy an element. The
 * reports and LocateElement use the same trees and visibility test.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_tree.h"

namespace eng {

namespace {

// One enabled component is enough to stop the pointer: a graphic marked as a raycast target or an
// element that asks for it.
bool Catches(const UiNode& node) {
  for (const auto& c : node.object->components()) {
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
    if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->catchesPointer()) return true;
  }
  return false;
}

// The point is taken into the node's own space, so rotated rectangles are tested exactly. A node
// scaled to nothing has no inverse and cannot be hit.
bool Inside(const UiNode& node, Vec2 screen) {
  if (node.toScreen.Determinant() == 0) return false;
  return node.rect.Contains(node.toScreen.Inverse().Apply(screen));
}

// Asks the filters on the object and on each ancestor up to and including the canvas; a single
// refusal lets the pointer through to what lies below.
bool FiltersPass(SceneObject* object, const Canvas& canvas, Vec2 screen) {
  for (SceneObject* o = object; o; o = o->parent()) {
    for (RaycastFilter* f : o->GetComponents<RaycastFilter>())
      if (f->isActiveAndEnabled() && !f->IsRaycastLocationValid(screen)) return false;
    if (o == &canvas.gameObject()) break;
  }
  return true;
}

// A canvas without a raycaster takes input; only a disabled one turns it off.
bool TakesInput(Canvas& c) {
  GraphicRaycaster* r = c.GetComponent<GraphicRaycaster>();
  return !r || r->enabled();
}

// Climbs from the object hit to the nearest enabled element that handles the press or drag, so a
// hit on a button's label reaches the button. The root canvas's own object is still searched
// before the climb ends. A null object gives null.
UiElement* Handler(SceneObject* object, bool drag) {
  for (SceneObject* o = object; o; o = o->parent()) {
    for (UiElement* e : o->GetComponents<UiElement>())
      if (e->isActiveAndEnabled() && (drag ? e->handlesDrag() : e->handlesPress())) return e;
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

// All four corners are needed, since a rotated node's extremes can lie at any of them.
Rect NodeScreenRect(const UiNode& n) {
  const Rect& r = n.rect;
  Vec2 c[4] = {n.toScreen.Apply({r.x, r.y}), n.toScreen.Apply({r.xMax(), r.y}), n.toScreen.Apply({r.xMax(), r.yMax()}),
               n.toScreen.Apply({r.x, r.yMax()})};
  return Rect::Bounding(c, 4);
}

// Needs a non-empty rectangle that overlaps the window and a centre inside the clips, so an item
// scrolled more than halfway out does not count.
bool OnScreen(const UiTree& tree, const UiNode& n) {
  if (n.mask >= 0 && tree.FullyMasked(n.mask)) return false;
  const ScreenState& s = Engine::Get().screen();
  Rect r = NodeScreenRect(n);
  Rect window{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  // Scrolled out of a clipping rectangle counts as out of sight.
  return r.w > 0 && r.h > 0 && r.Overlaps(window) && tree.InsideClips(n.mask, n.toScreen.Apply(n.rect.center()));
}

// Every canvas that is drawn: screen-space ones bottom first, then world-space ones.
std::vector<UiTree> VisibleTrees(bool withWorld) {
  std::vector<UiTree> trees;
  for (Canvas* c : Canvas::ScreenCanvasesInDrawOrder()) {
    // Visuals are refreshed before the layout is built, so the tree reflects the current state.
    RefreshUiVisuals(c->gameObject());
    trees.emplace_back().Build(*c);
  }
  if (withWorld)
    for (Canvas* c : Canvas::All())
      if (c->renderMode == CanvasRenderMode::WorldSpace && c->isActiveAndEnabled() && c->isRootCanvas()) {
        UiTree t;
        // A world canvas whose tree cannot be built is left out.
        if (t.Build(*c)) trees.push_back(std::move(t));
      }
  return trees;
}

float Round1(float v) { return std::round(v * 10) / 10; }

// Lays out the screen canvases that take input, frontmost first, and hands each to `visit`
// until it returns true.
template <class Visit>
void FrontToBackInputTrees(Visit&& visit) {
  std::vector<Canvas*> canvases = Canvas::ScreenCanvasesInDrawOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    // A canvas that takes no input is passed over, so those behind it still get their turn.
    if (!TakesInput(**it)) continue;
    UiTree tree;
    tree.Build(**it);
    if (visit(**it, tree)) return;
  }
}

// The buttons shown on the frontmost canvas that shows any, in drawing order (top to bottom of
// a column, as laid out): the open panel's, over everything under it.
std::vector<Button*> FrontButtons() {
  std::vector<Button*> out;
  FrontToBackInputTrees([&](Canvas&, const UiTree& tree) {
    for (const UiNode& n : tree.nodes) {
      if (!OnScreen(tree, n)) continue;
      for (Button* b : n.object->GetComponents<Button>())
        if (b->isActiveAndEnabled()) out.push_back(b);
    }
    // Stops at the first canvas with a visible button, even if none of its buttons is
    // interactable, so keys do not reach a panel underneath.
    return !out.empty();
  });
  return out;
}

}  // namespace

// Hooks the reports and the element lookup into the engine and scripted input. The callbacks
// capture nothing, so they do not depend on this object's address.
UiEventSystem::UiEventSystem() {
  Engine& e = Engine::Get();
  e.SetReportSection("texts", [] { return TextsReport(); });
  e.SetReportSection("ui", [] { return ElementsReport(); });
  ScriptedInput::SetElementLocator([](const std::string& name) { return LocateElement(name); });
}

UiEventSystem::~UiEventSystem() { ScriptedInput::SetElementLocator(nullptr); }

// Nodes are walked in reverse drawing order, so the first one that passes all four tests is the
// topmost under the point. With nothing there, both fields of the hit keep their defaults.
UiEventSystem::Hit UiEventSystem::Raycast(Vec2 screen) {
  Hit hit;
  FrontToBackInputTrees([&](Canvas& c, const UiTree& tree) {
    for (auto n = tree.nodes.rbegin(); n != tree.nodes.rend(); ++n)
      if (Catches(*n) && Inside(*n, screen) && tree.InsideClips(n->mask, screen) && FiltersPass(n->object, c, screen)) {
        hit = {n->object, &c};
        return true;
      }
    return false;
  });
  return hit;
}

UiElement* UiEventSystem::PressHandler(SceneObject* object) { return Handler(object, false); }
UiElement* UiEventSystem::DragHandler(SceneObject* object) { return Handler(object, true); }
UiElement* UiEventSystem::pressed() const { return press_.Get(); }
Button* UiEventSystem::focused() const { return focus_.Get(); }

Button* UiEventSystem::FocusedNow() {
  UiEventSystem* s = Engine::Get().GetSystem<UiEventSystem>();
  return s ? s->focused() : nullptr;
}

bool UiEventSystem::PressTakenByInterfaceNow() {
  UiEventSystem* s = Engine::Get().GetSystem<UiEventSystem>();
  return s && s->pressTakenByInterface();
}

// The movement is measured from lastAt_, so a caller must build the event before storing the new
// position.
PointerEventData UiEventSystem::Event(Vec2 at) {
  return {at, pressAt_, at - lastAt_, Engine::Get().time().realtime, pressTime_};
}

// Runs one frame of input. Keys come first, then either simulated touch or the mouse; the touch
// branch returns early, so hovering happens with the mouse only.
void UiEventSystem::AfterInput() {
  InputState& in = Engine::Get().input();
  // A press taken last frame is over once its release frame has passed.
  if (releasedThisFrame_) pressTaken_ = releasedThisFrame_ = false;
  Keys();
  if (in.mouseSimulatesTouch()) {
    // Only finger 0 drives the interface. If it vanishes without an end phase, the press is
    // released at its last known place.
    const Touch* finger = nullptr;
    for (const Touch& t : in.touches())
      if (t.fingerId == 0) finger = &t;
    if (!finger) {
      if (down_) PointerUp(lastAt_);
      return;
    }
    switch (finger->phase) {
      case TouchPhase::Began: PointerDown(finger->position); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (down_) PointerUp(finger->position);
        break;
      default:
        if (down_) PointerMove(finger->position);
        break;
    }
    return;
  }
  Vec2 m = in.mousePosition();
  // A click that starts and ends within one frame gets its PointerDown now; the next frame finds
  // the button no longer held and sends the PointerUp.
  if (in.GetMouseButtonDown(0)) PointerDown(m);
  else if (down_ && (in.GetMouseButtonUp(0) || !in.GetMouseButton(0))) PointerUp(m);
  else if (down_) PointerMove(m);
  // Hovering rests while a press is held, and is looked up again only when the mouse has moved.
  if (!down_ && m != lastHover_) {
    lastHover_ = m;
    Hover(m);
  }
}

// Looks up buttons only on frames with a relevant key, as that means laying out canvases. A focus
// key wins over Return or Space pressed in the same frame.
void UiEventSystem::Keys() {
  const InputState& in = Engine::Get().input();
  bool submit = in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space);
  bool shift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
  int step = in.GetKeyDown(Key::Tab) ? (shift ? -1 : 1) : in.GetKeyDown(Key::Down) ? 1 : in.GetKeyDown(Key::Up) ? -1 : 0;
  if (!submit && step == 0) return;
  std::vector<Button*> buttons = FrontButtons();
  Button* focus = focus_.Get();
  // A focus left on a canvas that is no longer in front (a closed panel) no longer counts.
  if (focus && std::find(buttons.begin(), buttons.end(), focus) == buttons.end()) {
    focus->SetFocused(false);
    focus_.Reset();
    focus = nullptr;
  }
  if (step != 0) {
    MoveFocus(buttons, step);
    return;
  }
  // The focused button goes first if it is interactable, otherwise the first interactable default
  // button. With neither, the key does nothing.
  Button* target = focus && focus->IsInteractable() ? focus : nullptr;
  if (!target)
    for (Button* b : buttons)
      if (b->isDefault && b->IsInteractable()) {
        target = b;
        break;
      }
  if (target) target->Click();
}

// Moves the focus among interactable buttons, wrapping at both ends. Without a current one it goes
// to the default button, else to the first or last, depending on the direction.
void UiEventSystem::MoveFocus(const std::vector<Button*>& buttons, int step) {
  std::vector<Button*> usable;
  for (Button* b : buttons)
    if (b->IsInteractable()) usable.push_back(b);
  if (usable.empty()) return;
  Button* now = focus_.Get();
  auto at = std::find(usable.begin(), usable.end(), now);
  int n = static_cast<int>(usable.size());
  int i;
  if (at == usable.end()) {
    // The first move starts from the default button when there is one.
    auto def = std::find_if(usable.begin(), usable.end(), [](Button* b) { return b->isDefault; });
    i = def != usable.end() ? static_cast<int>(def - usable.begin()) : (step > 0 ? 0 : n - 1);
  } else {
    // C++ keeps the sign in %, so n is added back: from index 0 of 3, step -1 gives (-1 + 3) % 3 =
    // 2.
    i = ((static_cast<int>(at - usable.begin()) + step) % n + n) % n;
  }
  // Cleared before it is set, so that a lone button, being both old and new, ends up focused.
  if (now) now->SetFocused(false);
  usable[static_cast<size_t>(i)]->SetFocused(true);
  focus_ = usable[static_cast<size_t>(i)];
}

// Exit is sent before enter, and nothing is sent while the pointer stays on the same element. Over
// empty space `now` is null.
void UiEventSystem::Hover(Vec2 at) {
  UiElement* now = PressHandler(Raycast(at).object);
  UiElement* before = hover_.Get();
  if (now == before) return;
  if (before) before->OnPointerExit();
  if (now) now->OnPointerEnter();
  hover_ = now;
}

// Starts a press and fixes the press and drag targets for its whole length. The state is reset
// first, so nothing carries over from an earlier press.
void UiEventSystem::PointerDown(Vec2 at) {
  down_ = true;
  dragging_ = false;
  pressCancelled_ = false;
  pressDelivered_ = false;
  pressAt_ = lastAt_ = at;
  pressTime_ = Engine::Get().time().realtime;
  Hit hit = Raycast(at);
  // pressTaken_ records that the press began on the interface and holds until the frame after the
  // release.
  overInterface_ = hit.object != nullptr;
  pressTaken_ = overInterface_;
  releasedThisFrame_ = false;
  UiElement* p = PressHandler(hit.object);
  press_ = p;
  drag_ = DragHandler(hit.object);
  // An element that is not interactable still takes the press, so nothing under it gets it.
  if (p && p->IsInteractable()) {
    p->OnPointerDown(Event(at));
    pressDelivered_ = true;
  }
}

// The threshold is measured from where the press began, so slow movement adds up to a drag. The
// first drag frame sends OnBeginDrag and OnDrag with the same event.
void UiEventSystem::PointerMove(Vec2 at) {
  PointerEventData e = Event(at);
  lastAt_ = at;
  if (!dragging_ && Vec2::Distance(at, pressAt_) >= kDragThreshold) {
    UiElement* d = drag_.Get();
    if (d && d->IsInteractable()) {
      dragging_ = true;
      UiElement* p = press_.Get();
      // An element that handles both press and drag keeps its press; PointerUp still withholds the
      // click because dragging_ is set.
      if (p && p != d && pressDelivered_) {
        // The drag takes the pointer over: the press ends without a click.
        p->OnPointerUp(e);
        pressCancelled_ = true;
      }
      d->OnBeginDrag(e);
    }
  }
  // The handle is read again, as OnBeginDrag may have destroyed the element.
  if (dragging_)
    if (UiElement* d = drag_.Get()) d->OnDrag(e);
}

// Ends the press in order: last movement, end of drag, pointer up, then the click. A press that
// was never delivered, or was taken over by a drag, gets neither of the last two.
void UiEventSystem::PointerUp(Vec2 at) {
  if (at != lastAt_) PointerMove(at);
  PointerEventData e = Event(at);
  if (dragging_)
    if (UiElement* d = drag_.Get()) d->OnEndDrag(e);
  UiElement* p = press_.Get();
  if (p && pressDelivered_ && !pressCancelled_) {
    p->OnPointerUp(e);
    // A click needs the release over the element pressed, still interactable after OnPointerUp.
    if (!dragging_ && PressHandler(Raycast(at).object) == p && p->IsInteractable()) p->OnPointerClick(e);
  }
  // Looked up again, since the click may have opened or closed a panel under the pointer.
  overInterface_ = Raycast(at).object != nullptr;
  releasedThisFrame_ = true;
  down_ = dragging_ = pressCancelled_ = pressDelivered_ = false;
  press_.Reset();
  drag_.Reset();
}

// Gives the centre of the frontmost visible match in window pixels. Elements are tried on every
// canvas before graphics, so a button wins over a picture of the same name in front of it.
std::optional<Vec2> UiEventSystem::LocateElement(const std::string& name) {
  std::vector<UiTree> trees = VisibleTrees(false);
  auto centre = [](const UiNode& n) { return n.toScreen.Apply(n.rect.center()); };
  for (auto t = trees.rbegin(); t != trees.rend(); ++t)
    for (auto n = t->nodes.rbegin(); n != t->nodes.rend(); ++n)
      if (n->object->name() == name && OnScreen(*t, *n))
        for (UiElement* e : n->object->GetComponents<UiElement>())
          if (e->isActiveAndEnabled()) return centre(*n);
  for (auto t = trees.rbegin(); t != trees.rend(); ++t)
    for (auto n = t->nodes.rbegin(); n != t->nodes.rend(); ++n)
      if (n->object->name() == name && OnScreen(*t, *n))
        for (Graphic* g : n->object->GetComponents<Graphic>())
          if (g->isActiveAndEnabled()) return centre(*n);
  return std::nullopt;
}

// Lists texts that can be seen, world canvases included; empty ones and those with an alpha of
// 0.01 or less are left out.
nlohmann::json UiEventSystem::TextsReport() {
  nlohmann::json out = nlohmann::json::array();
  for (const UiTree& t : VisibleTrees(true))
    for (const UiNode& n : t.nodes)
      for (Text* text : n.object->GetComponents<Text>())
        if (text->isActiveAndEnabled() && !text->text.empty() && text->drawColor().a > 0.01f && OnScreen(t, n))
          out.push_back({{"name", n.object->name()}, {"text", text->text}});
  return out;
}

// Lists elements of screen-space canvases only, as world canvases take no pointer input. Elements
// that are not interactable are listed too, and marked so.
nlohmann::json UiEventSystem::ElementsReport() {
  nlohmann::json out = nlohmann::json::array();
  for (const UiTree& t : VisibleTrees(false))
    for (const UiNode& n : t.nodes) {
      if (!OnScreen(t, n)) continue;
      for (UiElement* e : n.object->GetComponents<UiElement>()) {
        if (!e->isActiveAndEnabled()) continue;
        // Takes the first active text with content at or under the object, and stays empty if
        // there is none.
        std::string label;
        for (Text* text : n.object->GetComponentsInChildren<Text>())
          if (text->isActiveAndEnabled() && !text->text.empty()) {
            label = text->text;
            break;
          }
        Rect r = NodeScreenRect(n);
        out.push_back({{"name", n.object->name()},
                       {"kind", e->elementKind()},
                       {"text", label},
                       {"rect", {Round1(r.x), Round1(r.y), Round1(r.w), Round1(r.h)}},
                       {"interactable", e->IsInteractable()}});
      }
    }
  return out;
}

}  // namespace eng
