/*
 * Keeps a row of clickable marks in step with a paged strip by polling the strip in LateUpdate. A
 * page count that differs from the number of marks rebuilds the row, and a current page that
 * differs from the shown one dresses the marks again. Clicks run the other way: a mark only asks
 * the strip to glide, and the row changes once the strip reports its new page.
 */
#include "game/ui/page_marks_controller.h"

#include "engine/scene/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/paged_snap_view.h"
#include "engine/ui/rect_transform.h"

namespace game {

TC_REGISTER_COMPONENT(PageMarksController) {
  t.Field("strip", &PageMarksController::strip)
      .Field("markSprite", &PageMarksController::markSprite)
      .Field("currentMarkSprite", &PageMarksController::currentMarkSprite)
      .Field("markColor", &PageMarksController::markColor)
      .Field("spacing", &PageMarksController::spacing);
}

namespace {
eng::Vec2 NativeSize(const eng::SpriteRef& sprite) {
  if (!sprite) return {20, 20};
  float k = eng::Image::CanvasUnitsPerPixel(*sprite);
  return {static_cast<float>(sprite->w) * k, static_cast<float>(sprite->h) * k};
}
}  // namespace

void PageMarksController::LateUpdate() {
  eng::PagedSnapView* view = strip.Get();
  if (!view) return;
  if (markCount() != view->pageCount()) {
    _Build(view->pageCount());
    // The new marks all wear the plain look, and -1 makes the test below fail to match a real
    // page, so _Show dresses them in this same frame.
    _shownPage = -1;
  }
  if (view->currentPage() != _shownPage) _Show(view->currentPage());
}

void PageMarksController::_Build(int pages) {
  for (auto& mark : _marks)
    if (eng::Image* image = mark.Get()) eng::Destroy(&image->gameObject());
  _marks.clear();
  // Centres the row on this object: 4 pages at spacing 40 start at -60, then -20, 20 and 60. One
  // page sits at 0.
  float first = -spacing * static_cast<float>(pages - 1) * 0.5f;
  for (int i = 0; i < pages; ++i) {
    eng::SceneObject* object = eng::SceneObject::Create("mark" + std::to_string(i + 1), &gameObject());
    auto* rect = object->AddComponent<eng::RectTransform>();
    rect->sizeDelta = NativeSize(markSprite);
    rect->SetAnchoredPosition({first + spacing * static_cast<float>(i), 0});
    auto* image = object->AddComponent<eng::Image>();
    image->sprite = markSprite;
    image->raycastTarget = false;
    _marks.emplace_back(image);
    // The mark is small: a clear square a spacing wide around it takes the click.
    eng::SceneObject* area = eng::SceneObject::Create("hit", object);
    auto* areaRect = area->AddComponent<eng::RectTransform>();
    areaRect->sizeDelta = {spacing, spacing};
    auto* areaImage = area->AddComponent<eng::Image>();
    areaImage->color = eng::Color(1, 1, 1, 0);
    areaImage->raycastTarget = true;
    auto* button = object->AddComponent<eng::Button>();
    eng::Handle<eng::PagedSnapView> view = strip;
    // The listener keeps a handle and looks the strip up at click time, so a click after the strip
    // has gone does nothing.
    button->AddListener([view, i] {
      if (eng::PagedSnapView* v = view.Get(); v && v->IsInteractable()) v->GlideToPage(i);
    });
  }
}

void PageMarksController::_Show(int page) {
  _shownPage = page;
  for (int i = 0; i < markCount(); ++i) {
    eng::Image* image = _marks[static_cast<size_t>(i)].Get();
    if (!image) continue;
    // Without a current-page sprite the current mark keeps the plain one and differs only by its
    // white tint.
    const eng::SpriteRef& sprite = i == page && currentMarkSprite ? currentMarkSprite : markSprite;
    image->sprite = sprite;
    image->color = i == page ? eng::Color::White() : markColor;
    // The two sprites may differ in size, so the rect is measured again with each change of
    // sprite.
    if (auto* rect = image->gameObject().GetComponent<eng::RectTransform>()) rect->sizeDelta = NativeSize(sprite);
  }
}

}  // namespace game
