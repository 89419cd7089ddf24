/*
 * Exposes the clip properties to the component registry and turns a sorting layer value into its
 * name by searching the enum's table.
 */
#include "game/animation/movie_clip_prop.h"

#include "engine/scene/reflection.h"

namespace game {

TC_REGISTER_COMPONENT(MovieClipProp) {
  t.Field("sortingLayerMovieClip", &MovieClipProp::sortingLayerMovieClip)
      .Field("spritesAtlas", &MovieClipProp::spritesAtlas)
      .Field("animationsFil", &MovieClipProp::animationsFil);
}

std::string_view SortingLayerName(SortingLayersMovieClip layer) {
  // The null pointer only carries the enum's type to the call.
  for (const auto& e : TcEnumEntries(static_cast<SortingLayersMovieClip*>(nullptr)))
    if (e.value == layer) return e.name;
  return "Default";
}

}  // namespace game
