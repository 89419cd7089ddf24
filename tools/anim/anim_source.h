#pragma once
// Keyframe sources (content/anim/<clip>.json) sampled into the game's clip text.
//
//   { "clip": "lamp", "parts": [0, 1, {"id": 2, "z": 5}],
//     "sequences": { "blink": { "frames": 12, "ease": "inOutQuad",
//                               "keys": { "1": [[0, {"y": 0.42}], [6, {"rotation": -10}], [11, {}]] } } } }
//
// A key is [frame, {x, y, rotation, alpha, scaleX, scaleY, z, ease, hold}]; a placement value the
// key leaves out is the rest value (0, 0, 0, 1, 1, 1). Between two keys every value is eased with
// the sequence's curve (or the one the earlier key names; "step" holds until the next key). A
// part appears from its first key to its last; "hold": true writes the keep-placement form until
// the next key. Parts are drawn in order of z (default: their place in "parts"), and a key's z
// holds until the part's next key that sets one.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/anim/clip_text.h"

namespace tools {

struct AnimExport {
  std::string clip;             // the clip name the source declares
  std::vector<int> partIds;     // "parts", in declared order
  ClipText text;
};

// Samples a parsed source. `file` names it in errors ("anim/lamp.json"). Returns false and
// appends one message per problem (each naming the file and the place) when the source is bad.
bool ExportAnimSource(const nlohmann::ordered_json& source, const std::string& file, AnimExport& out,
                      std::vector<std::string>& errors);

}  // namespace tools
