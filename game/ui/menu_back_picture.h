#pragma once
// A full-screen picture of a menu (its backdrop), read from the content's "backs/<name>.png"
// (the half-size "backsLow/<name>.png" on low devices) and shown on the object's sprite
// renderer at its size in the world, centred on the object. Big pictures are kept out of the
// sprite sheets and read when a scene needs them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace game {

// The picture as a sprite, pivot at its centre, sized in world units by the sidecar the content
// build writes beside it ("backs/<name>.json"). Null (logged) when the picture is missing.
// The texture is cached by the resources, so screens that come back read no file again.
eng::SpriteRef LoadBackSprite(const std::string& name);

// The opaque part the sidecar gives for the picture of this size (the full one or the low one);
// empty when it gives none or one that does not fit the picture.
eng::SpriteOpaque BackOpaquePart(const nlohmann::json& side, int width, int height);

// The pieces the sidecar cuts the picture of this size into ("pieces" or "lowPieces": [x, y, w,
// h, 1 when opaque]); empty, so that the whole picture is drawn, when it gives none or one of
// them does not fit the picture.
std::vector<eng::SpritePiece> BackPieces(const nlohmann::json& side, int width, int height);

class MenuBackPicture : public eng::Component {
 public:
  std::string nameObject;  // the picture's name, without folder and extension

  void Awake() override;
};

}  // namespace game
