#pragma once
// Reader of the one-line animation text a clip is shipped as:
//   sequences joined by "@", each  name*F*frame*frame...      (exactly F frames)
//   a frame                          P#part#part...              (exactly P parts, bottom-most first)
//   a part                           id$x$y$rotation$alpha$scaleX$scaleY   or the id alone (keeps its placement)
// Numbers use "." as the decimal point whatever the locale.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/animation/animation_data.h"

namespace game {

// Where in a clip text a fault is; indices count from 0 and are -1 where the fault is not that deep.
struct AnimationDataPlace {
  std::string sequence;   // the sequence's name (empty before the first sequence)
  int sequenceIndex = -1; // among the clip's non-empty sequence items
  int frame = -1;
  int part = -1;
  std::string field;      // "id", "x", ... when one field is at fault
  // "sequence "blink" (#2), frame 1, part 0, rotation"; empty for the clip as a whole.
  std::string Describe() const;
};

// A malformed clip text. what() joins the clip name, the place and the problem.
class AnimationDataError : public std::runtime_error {
 public:
  AnimationDataError(std::string clip, AnimationDataPlace where, std::string problem);
  const std::string& clip() const { return clip_; }
  const AnimationDataPlace& where() const { return where_; }
  std::string place() const { return where_.Describe(); }
  const std::string& problem() const { return problem_; }

 private:
  std::string clip_;
  AnimationDataPlace where_;
  std::string problem_;
};

// Parses one clip's text; throws AnimationDataError on the first fault. Line breaks and blanks
// at the very end of the text (an editor's final newline) are not part of the data.
MovieClipData ParseMovieClipText(std::string_view text, std::string_view clipName);

// The same, with the sequences in the order the text gives them (for tools that show a file).
std::vector<std::pair<std::string, SequenceData>> ParseMovieClipSequences(std::string_view text,
                                                                          std::string_view clipName);

}  // namespace game
