#pragma once
// One entry of an idle repertoire: an animation sequence and how many cycles to play it.
// Monsters, tap bricks and blobs pick their little idle animations from lists of these.
#include <string>

#include "engine/scene/field_codec.h"

namespace game {

struct VoAnim {
  std::string name;  // the sequence
  int times = 1;     // cycles

  bool operator==(const VoAnim&) const = default;
  static void Reflect(eng::StructBuilder<VoAnim>& s) { s.Field("name", &VoAnim::name).Field("times", &VoAnim::times); }
};

}  // namespace game
