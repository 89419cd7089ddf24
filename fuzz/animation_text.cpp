// Clip texts are content: a broken one must be refused with its place, never crash the reader.
#include <cstdint>
#include <string>

#include "game/animation/animation_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    game::MovieClipData clip = game::ParseMovieClipText(text, "fuzz");
    (void)clip;
  } catch (const game::AnimationDataError&) {
  }
  return 0;
}
