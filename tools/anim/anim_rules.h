#pragma once
// Frame counts the game's code relies on. A clip that breaks one plays, but the code waiting on
// a frame never runs: no bomb leaves the cannon, an explosion never hurts, a bonus label never
// shows, a boss never vanishes. The exporter refuses such clips.
#include <string>
#include <vector>

#include "tools/anim/clip_text.h"

namespace tools {

struct FrameRule {
  const char* clipPrefix;  // clips whose name starts with this ("" = every clip)
  const char* excludePrefix;  // ... unless it starts with this (nullptr = none)
  const char* sequence;
  int minFrames;   // the sequence needs at least this many frames
  bool required;   // the clip must have the sequence at all
  const char* why;
};

const std::vector<FrameRule>& FrameRules();

// Appends "<file>: sequence "x": ..." for every rule the clip breaks.
void CheckFrameRules(const std::string& clipName, const ClipText& clip, const std::string& file,
                     std::vector<std::string>& errors);

}  // namespace tools
