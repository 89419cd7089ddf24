#include "tools/anim/anim_rules.h"

namespace tools {

const std::vector<FrameRule>& FrameRules() {
  static const std::vector<FrameRule> rules = {
      // The cannon lets the bomb go on the third frame of its recoil.
      {"", nullptr, "otkat", 4, false, "the bomb is released on frame 3"},
      {"", nullptr, "deformat", 4, false, "the bomb is released on frame 3"},
      // An explosion hurts what it sees on its fifth frame.
      {"explosion", nullptr, "onlyOneAnimation", 6, true, "the blast happens on frame 5"},
      // The bomb label rises from the pick-up on frame 24.
      {"bonus", nullptr, "get", 25, true, "the label appears on frame 24"},
      // A wounded boss jumps into its cloud on frame 30 of its hit and stops healing on frame 240.
      {"boss", "bossCloud", "hit", 30, false, "the boss vanishes at frame 30 of its hit"},
      {"boss", "bossCloud", "recovery", 240, false, "lives stop coming back at frame 240 of the recovery"},
      // The boss shows itself (or is gone) at frame 35 of its cloud.
      {"bossCloud", nullptr, "onlyOneAnimation", 36, true, "the boss appears at frame 35 of the cloud"},
  };
  return rules;
}

namespace {
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

void CheckFrameRules(const std::string& clipName, const ClipText& clip, const std::string& file,
                     std::vector<std::string>& errors) {
  for (const auto& rule : FrameRules()) {
    if (!StartsWith(clipName, rule.clipPrefix)) continue;
    if (rule.excludePrefix && StartsWith(clipName, rule.excludePrefix)) continue;
    const ClipSequence* seq = clip.Find(rule.sequence);
    std::string place = file + ": sequence \"" + rule.sequence + "\": ";
    if (!seq) {
      if (rule.required) errors.push_back(place + "missing (" + rule.why + ")");
      continue;
    }
    if (static_cast<int>(seq->frames.size()) < rule.minFrames)
      errors.push_back(place + "has " + std::to_string(seq->frames.size()) + " frames, needs at least " +
                       std::to_string(rule.minFrames) + " (" + rule.why + ")");
  }
}

}  // namespace tools
