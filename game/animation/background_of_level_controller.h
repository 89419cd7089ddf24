#pragma once
// A level's full-screen background picture (the night or day scenery, a sky), read from its own
// PNG file rather than from a sprite sheet: "backs/<object name>.png", or the half-size
// "backsLow/<object name>.png" shown at twice the scale on a low device. An object whose name
// ends in "_day" is a day picture. The application root keeps the last night and the last day
// picture, so replaying a level, or going on to one with the same scenery, reads no file.
//
// The picture is shown on the object's own sprite renderer when the object wakes, so the level
// controller finds it drawn from the first frame; it covers the world size the content build
// wrote beside the picture (backs/<name>.json, "worldWidth").
#include <memory>
#include <string>

#include "engine/scene/component.h"

namespace eng {
class Texture;
}

namespace game {

class BackgroundOfLevelController : public eng::Component {
 public:
  static constexpr float kScale = 1.72f;       // the object's scale for a full-size picture
  static constexpr float kLowScale = 3.44f;    // for a half-size one
  static constexpr int kWidth = 1024;          // the texture size the designers count with
  static constexpr int kLowWidth = 512;

  bool inited = false;
  std::string pathToPicBack;  // the file shown, as a content name
  float scaleT = kScale;
  int widthT = kWidth;
  std::shared_ptr<eng::Texture> textureTemp;

  void Awake() override { InitBack(); }
  // Loads the picture (or takes the root's remembered one) and shows it; once only.
  void InitBack();

  bool IsDayPicture() const;
};

}  // namespace game
