/*
 * Converts points between world, viewport and window pixels, and picks the camera the game looks
 * through. Enabled cameras sit in a list kept in the engine's screen state, and main() searches
 * only that list. Point conversions between world and screen pass through viewport space, while
 * ToScreen folds the same mapping into one matrix.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/world.h"

namespace eng {

TC_REGISTER_COMPONENT(Camera) {
  t.Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

int Screen::width() { return Engine::Get().screen().width; }
int Screen::height() { return Engine::Get().screen().height; }

namespace {
std::vector<Camera*>* Enabled() {
  // Null when there is no engine, so a camera destroyed after it skips the list.
  Engine* engine = Engine::TryGet();
  return engine ? &engine->screen().enabledCameras : nullptr;
}
}  // namespace

void Camera::OnEnable() {
  auto* cameras = Enabled();
  if (cameras && std::find(cameras->begin(), cameras->end(), this) == cameras->end()) cameras->push_back(this);
}

void Camera::OnDisable() {
  if (auto* cameras = Enabled()) std::erase(*cameras, this);
}

Camera::~Camera() {
  if (auto* cameras = Enabled()) std::erase(*cameras, this);
}

Camera* Camera::main() {
  // In the order the objects were made, as a search of the world would find them.
  Camera* tagged = nullptr;
  Camera* first = nullptr;
  // The list is in the order of enabling, so age is compared by creation order; a null b loses to
  // any camera.
  auto earlier = [](Camera* a, Camera* b) { return !b || a->gameObject().creationOrder() < b->gameObject().creationOrder(); };
  auto* cameras = Enabled();
  if (!cameras) return nullptr;
  for (Camera* c : *cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera") && earlier(c, tagged)) tagged = c;
    if (earlier(c, first)) first = c;
  }
  return tagged ? tagged : first;
}

float Camera::aspect() const { return Screen::aspect(); }

Vec2 Camera::WorldToViewport(Vec2 world) const {
  Vec2 c = center();
  return {(world.x - c.x) / viewWidth() + 0.5f, (world.y - c.y) / viewHeight() + 0.5f};
}

Vec2 Camera::ViewportToWorld(Vec2 v) const {
  Vec2 c = center();
  return {c.x + (v.x - 0.5f) * viewWidth(), c.y + (v.y - 0.5f) * viewHeight()};
}

Vec2 Camera::ScreenToWorld(Vec2 s) const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Pixel y runs down and viewport y up: in an 800 by 600 window, pixel (400,150) becomes (0.5,
  // 0.75).
  return ViewportToWorld({s.x / w, 1.0f - s.y / h});
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Vec2 v = WorldToViewport(world);
  return {v.x * static_cast<float>(Screen::width()), (1.0f - v.y) * static_cast<float>(Screen::height())};
}

Affine2 Camera::ToScreen() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Pixels per world unit: 600 pixels and an orthographicSize of 5 give 60.
  float ppu = h / viewHeight();
  Vec2 c = center();
  // x' = (x - cx) * ppu + w/2 ; y' = h/2 - (y - cy) * ppu
  return {ppu, 0, 0, -ppu, w / 2 - c.x * ppu, h / 2 + c.y * ppu};
}

}  // namespace eng
