#pragma once
// A row of page marks under a paged strip: one mark a page, the current one larger and lit.
// The marks are made when the strip knows its pages and follow it as it moves. A click on a mark
// glides the strip to its page (not while the game moves the strip itself).
#include <vector>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class PagedSnapView;
class Image;
}  // namespace eng

namespace game {

class PageMarksController : public eng::Component {
 public:
  eng::Handle<eng::PagedSnapView> strip;
  eng::SpriteRef markSprite;
  eng::SpriteRef currentMarkSprite;
  eng::Color markColor = eng::Color::White();  // tint of the marks of the other pages
  float spacing = 40;  // layout units between mark centres

  int shownPage() const { return _shownPage; }
  int markCount() const { return static_cast<int>(_marks.size()); }

  void LateUpdate() override;

 private:
  void _Build(int pages);
  void _Show(int page);
  std::vector<eng::Handle<eng::Image>> _marks;
  int _shownPage = -1;
};

}  // namespace game
