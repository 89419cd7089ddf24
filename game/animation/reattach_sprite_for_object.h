#pragma once
// On every sprite part of a clip or static actor: remembers which sprite the part shows and, on
// devices that are not low devices, swaps the low-resolution sprite the scene was saved with for
// the high-resolution sprite of the same name from the animation store.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class SpriteRenderer;
class Image;
struct Sprite;
}  // namespace eng

namespace game {

class ReattachSpriteForObject : public eng::Component {
 public:
  eng::Handle<eng::SpriteRenderer> sr;  // the renderer to update
  eng::Handle<eng::Image> im;           // the interface image to update, when there is no renderer
  std::string nameGroup;                // the sprite name up to its first underscore
  std::string nameSprite;               // the sprite's full name
  bool inited = false;
  // Authoring only: the sprites of the low-resolution sheets, as FixSprite last collected them.
  std::vector<std::shared_ptr<const eng::Sprite>> allSprites;

  // Swaps in the high-resolution sprite (nothing on a low device). Runs when the object is
  // created and again whenever its clip or static actor initialises. A part whose scene left
  // the renderer and the name unset takes them from its own renderer first, as FixSprite would.
  void Init();
  void Awake() override;

  // Authoring: records the sprite shown (or puts the named low-resolution sprite back on the
  // renderer and image) and its group.
  void FixSprite();
  // Authoring: FixSprite on every reattachment component of the open scenes.
  static void FixAllSceneSprites();
  // Authoring: logs objects whose sprite name contains "4096" and renderers without a sprite.
  static void CheckAllSceneSprites();

  static constexpr const char* kLowSheetName = "atlasSD";

 private:
  void RecordFromRenderer();
};

}  // namespace game
