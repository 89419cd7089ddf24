// Keyframe sources sampled into clip texts, and the checks on them.
#include <gtest/gtest.h>

#include "tools/anim/anim_rules.h"
#include "tools/anim/anim_source.h"

namespace {

using Json = nlohmann::ordered_json;

// Exports one JSON source under the name "anim/t.json", which the expected messages quote, and
// gives back the clip text, or an empty string when the export fails.
std::string Export(const char* source, std::vector<std::string>* errorsOut = nullptr) {
  tools::AnimExport out;
  std::vector<std::string> errors;
  bool ok = tools::ExportAnimSource(Json::parse(source), "anim/t.json", out, errors);
  if (errorsOut) *errorsOut = errors;
  // Success must go with an empty error list, so an export that fails without saying why also
  // fails the calling test.
  EXPECT_EQ(ok, errors.empty());
  return ok ? tools::WriteClipText(out.text) : std::string();
}

TEST(AnimSource, SamplesKeysFrameByFrame) {
  // inOutQuad over four frames: frame 1 (t = 0.25) is an eighth of the way (2 t^2), frame 2 half
  // way, frame 3 seven eighths. Part 1's first key asks for a straight line instead.
  const char* src = R"({"clip": "t", "parts": [0, 1],
    "sequences": {
      "parts": {"frames": 1, "keys": {"0": [[0, {}]], "1": [[0, {}]]}},
      "first": {"frames": 1, "keys": {"0": [[0, {}]]}},
      "go": {"frames": 5, "ease": "inOutQuad", "keys": {
        "0": [[0, {"x": 0}], [4, {"x": 8, "rotation": 90, "alpha": 0, "scale": 2}]],
        "1": [[1, {"y": 1, "ease": "linear"}], [4, {"y": 4}]]}}}})";
  // After "#" come id, x, y, rotation, alpha, scaleX and scaleY. At frame 1 part 0 is 0.125 of the
  // way: x is 1, alpha 0.875, scale 1.125, and rotation 11.25 is written as 11; at frame 3, 78.75
  // becomes 79. Part 1 has no key before frame 1, so frame 0 lists one part; from there its y goes
  // 1, 2, 3, 4 in a straight line.
  EXPECT_EQ(Export(src),
            "parts*1*2#0$0$0$0$1$1$1#1$0$0$0$1$1$1"
            "@first*1*1#0$0$0$0$1$1$1"
            "@go*5"
            "*1#0$0$0$0$1$1$1"
            "*2#0$1$0$11$0.875$1.125$1.125#1$0$1$0$1$1$1"
            "*2#0$4$0$45$0.5$1.5$1.5#1$0$2$0$1$1$1"
            "*2#0$7$0$79$0.125$1.875$1.875#1$0$3$0$1$1$1"
            "*2#0$8$0$90$0$2$2#1$0$4$0$1$1$1");
}

TEST(AnimSource, HoldKeysWriteTheIdAloneAndZOrdersParts) {
  // The lamp of the format's worked example, written as keys.
  const char* src = R"({"clip": "lamp", "parts": [0, 1, 2], "sequences": {
    "parts": {"frames": 1, "keys": {"0": [[0, {}]], "1": [[0, {"y": 0.42}]],
                                    "2": [[0, {"y": 0.42, "alpha": 0, "scaleX": 1.5, "scaleY": 1.5}]]}},
    "first": {"frames": 1, "keys": {"0": [[0, {}]], "1": [[0, {"y": 0.42}]]}},
    "blink": {"frames": 3, "keys": {
      "0": [[0, {}], [1, {"hold": true}], [2, {"hold": true, "z": 5}]],
      "1": [[0, {"y": 0.42}], [1, {"hold": true}], [2, {"y": 0.42, "rotation": -10, "z": -1}]],
      "2": [[0, {"y": 0.42, "alpha": 0.5, "scale": 1.5}], [1, {"y": 0.42, "scale": 2}]]}}}})";
  // In "blink" frame 1 parts 0 and 1 hold, so their ids stand alone, while part 2 names no alpha
  // and goes back to 1 rather than keeping 0.5. Frame 2 lists two parts, as part 2's last key was
  // at frame 1, and z puts part 1 (-1) before part 0 (5), though part 0 is still a bare hold.
  EXPECT_EQ(Export(src),
            "parts*1*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0$1.5$1.5"
            "@first*1*2#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1"
            "@blink*3*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0.5$1.5$1.5*3#0#1#2$0$0.42$0$1$2$2"
            "*2#1$0$0.42$-10$1$1$1#0");
}

TEST(AnimSource, ReportsEveryMistakeWithFileAndPlace) {
  struct Case {
    const char* body;
    const char* what;
  } cases[] = {
      {R"("sequences": {"first": {"frames": 1}})", "anim/t.json: sequences: no sequence \"parts\""},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 2, "keys": {"0": [[2, {}]]}}})",
       "sequence \"first\" part 0 key 0: frame 2 is outside 0..1"},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 3, "keys": {"0": [[1, {}], [1, {}]]}}})",
       "sequence \"first\" part 0 key 1: keys must be in increasing frame order"},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 1, "keys": {"0": [[0, {"rotaton": 3}]]}}})",
       "sequence \"first\" part 0 key 0: unknown property \"rotaton\""},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 1, "keys": {"9": [[0, {}]]}}})",
       "sequence \"first\" part 9: not a part of \"parts\""},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 1, "ease": "wobbly"}})",
       "sequence \"first\": unknown ease \"wobbly\""},
      {R"("sequences": {"parts": {"frames": 1}, "first": {"frames": 2, "keys": {"0": [[0, {}], [1, {"hold": true, "x": 1}]]}}})",
       "a hold key keeps the last placement and takes no values"},
  };
  for (const auto& c : cases) {
    std::string src = std::string(R"({"clip": "t", "parts": [0], )") + c.body + "}";
    std::vector<std::string> errors;
    Export(src.c_str(), &errors);
    ASSERT_FALSE(errors.empty()) << c.body;
    bool found = false;
    // The wanted text may stand in any of the reported errors and is matched as a part of the
    // line, so other messages beside it do not fail the case.
    for (const auto& e : errors) found = found || e.find(c.what) != std::string::npos;
    EXPECT_TRUE(found) << "wanted \"" << c.what << "\", got \"" << errors[0] << "\"";
  }
}

TEST(AnimRules, RefusesClipsTooShortForTheirFrameActions) {
  // Builds a clip with a single sequence of empty frames: the rules under test look at names and
  // frame counts.
  auto clip = [](const char* seq, int frames) {
    tools::ClipText c;
    c.sequences.push_back({seq, std::vector<tools::ClipFrame>(frames)});
    return c;
  };
  // Pairs such as 3 and 4 frames of "otkat" pin the shortest length that passes. A bossPumpkin
  // with 240 frames of "recovery" passes without any "hit", whereas explosion2 without
  // "onlyOneAnimation" is refused.
  struct Case {
    const char* clip;
    const char* seq;
    int frames;
    bool ok;
  } cases[] = {
      {"cannonBase", "otkat", 3, false},  {"cannonBase", "otkat", 4, true},
      {"cannonBase", "deformat", 3, false},
      {"explosion2", "onlyOneAnimation", 5, false}, {"explosion2", "onlyOneAnimation", 6, true},
      {"explosion2", "first", 1, false},  // the blast sequence is missing altogether
      {"bonusBomb", "get", 24, false},    {"bonusBomb", "get", 25, true},
      {"bossPumpkin", "hit", 29, false},  {"bossPumpkin", "recovery", 239, false},
      {"bossPumpkin", "recovery", 240, true},
      {"bossCloud", "onlyOneAnimation", 35, false}, {"bossCloud", "onlyOneAnimation", 36, true},
      {"lamp", "hit", 1, true},  // other clips may be as short as they like
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    tools::CheckFrameRules(c.clip, clip(c.seq, c.frames), "anim/x.json", errors);
    EXPECT_EQ(errors.empty(), c.ok) << c.clip << " " << c.seq << " " << c.frames << ": "
                                    << (errors.empty() ? "" : errors[0]);
    // rfind from position 0 matches only at the start, so the message must open with the file and
    // the sequence.
    if (!errors.empty()) {
      EXPECT_EQ(errors[0].rfind("anim/x.json: sequence \"", 0), 0u) << errors[0];
    }
  }
}

}  // namespace
