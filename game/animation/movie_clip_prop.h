#pragma once
// Per-object clip properties: the sorting layer a static actor is drawn on, and the sprite sheet
// and animation file the authoring tool builds the clip from.
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"

namespace game {

// The sorting layers actors are put on; the layer used is the one named like the value.
enum class SortingLayersMovieClip {
  Default = 0,
  Triggers = 1,
  Static = 2,
  Dynamic_1 = 3,
  Dynamic_2 = 4,
  Monsters = 5,
  Blobs = 6,
  DestroyingBricks = 7,
  Bombs = 8,
  Pieces = 9,
  Blood = 10,
  Fire = 11,
  Explosion = 12,
  CannonDulo = 13,
  Cannon = 14,
};

TC_ENUM_NAMES(SortingLayersMovieClip, {"Default", SortingLayersMovieClip::Default},
              {"Triggers", SortingLayersMovieClip::Triggers}, {"Static", SortingLayersMovieClip::Static},
              {"Dynamic_1", SortingLayersMovieClip::Dynamic_1}, {"Dynamic_2", SortingLayersMovieClip::Dynamic_2},
              {"Monsters", SortingLayersMovieClip::Monsters}, {"Blobs", SortingLayersMovieClip::Blobs},
              {"DestroyingBricks", SortingLayersMovieClip::DestroyingBricks}, {"Bombs", SortingLayersMovieClip::Bombs},
              {"Pieces", SortingLayersMovieClip::Pieces}, {"Blood", SortingLayersMovieClip::Blood},
              {"Fire", SortingLayersMovieClip::Fire}, {"Explosion", SortingLayersMovieClip::Explosion},
              {"CannonDulo", SortingLayersMovieClip::CannonDulo}, {"Cannon", SortingLayersMovieClip::Cannon})

// The layer's name; "Default" for a value outside the list.
std::string_view SortingLayerName(SortingLayersMovieClip layer);

class MovieClipProp : public eng::Component {
 public:
  SortingLayersMovieClip sortingLayerMovieClip = SortingLayersMovieClip::Default;
  std::string spritesAtlas;   // the sprite sheet resource the clip's sprites come from
  std::string animationsFil;  // the animation text resource of the clip
};

}  // namespace game
