// The synthesiser: same source, same bytes; loops without a seam; levels where they belong;
// and the music step grammar.
#include <cmath>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tools/assets/file_util.h"
#include "tools/synth/music.h"
#include "tools/synth/sfx.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
namespace synth = tools::synth;

namespace {

const fs::path kFixture = fs::path(TC_SOURCE_DIR) / "tests/tools/fixtures/content";

// The folder in the path picks the renderer: rfind with position 0 matches only at the start, so
// "music/ditty.json" goes to RenderMusic and the rest to RenderSfx. A function that returns a
// value cannot use ASSERT, so after a failure the test still goes on with whatever is in the
// buffer.
synth::AudioBuffer RenderFixture(const std::string& rel, std::vector<std::string>* errorsOut = nullptr) {
  Json src;
  std::vector<fs::path> inputs;
  std::vector<std::string> errors;
  synth::AudioBuffer out;
  EXPECT_TRUE(synth::LoadSource(kFixture / rel, src, inputs, errors));
  bool music = rel.rfind("music/", 0) == 0;
  bool ok = music ? synth::RenderMusic(src, rel, out, errors) : synth::RenderSfx(src, rel, out, errors);
  EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
  if (errorsOut) *errorsOut = errors;
  return out;
}

TEST(Synth, SameSourceGivesTheSameBytes) {
  testing_support::TempDir dir;
  for (int run = 0; run < 2; ++run) {
    // Rendered afresh each time: nothing carries over between renders.
    auto sfx = RenderFixture("sfx/voiceHigh.json");
    auto music = RenderFixture("music/ditty.json");
    ASSERT_TRUE(synth::WriteWav(sfx, dir.path() / ("v" + std::to_string(run) + ".wav")));
    // Both runs pass the same last two arguments, so a difference between m0.ogg and m1.ogg can
    // only come from the render or the encoder.
    ASSERT_TRUE(synth::WriteOgg(music, dir.path() / ("m" + std::to_string(run) + ".ogg"), 0.5, 42));
  }
  EXPECT_EQ(*tools::ReadFileBytes(dir.path() / "v0.wav"), *tools::ReadFileBytes(dir.path() / "v1.wav"));
  EXPECT_EQ(*tools::ReadFileBytes(dir.path() / "m0.ogg"), *tools::ReadFileBytes(dir.path() / "m1.ogg"));
  synth::AudioBuffer back;
  ASSERT_TRUE(synth::ReadAudio(dir.path() / "m0.ogg", back));
  EXPECT_EQ(back.channels, 2);
  // A beat at 120 bpm lasts 0.5 s, so 4 s is eight beats, four to the bar.
  EXPECT_NEAR(back.seconds(), 4.0, 0.01);  // two bars at 120 bpm, a loop: no tail
}

TEST(Synth, LevelsPeakAtMinusOneDecibelWithoutClipping) {
  for (const char* rel : {"sfx/click.json", "sfx/hum.json", "music/ditty.json"}) {
    // Measured on the rendered buffer, before an encoder can move the peaks, hence the narrow
    // tolerance. Minus one decibel is about 0.89 of full scale.
    auto st = synth::Analyse(RenderFixture(rel));
    EXPECT_NEAR(st.peakDb, -1.0, 0.05) << rel;
    EXPECT_EQ(st.clipped, 0u) << rel;
  }
}

TEST(Synth, LoopsJoinEndToStart) {
  // A drone, filtered noise, an echo that rings past the end, and a loop of notes whose last
  // note rings into the first bar.
  Json src = Json::parse(R"({"length": 0.8, "loop": true, "layers": [
      {"osc": "saw", "freq": 97, "filter": {"type": "lowpass", "freq": 900, "q": 4}, "vibrato": {"rate": 3.3, "depth": 0.4}},
      {"osc": "brown", "gain": 0.5},
      {"osc": "sine", "freq": 880, "start": 0.7, "duration": 0.3, "env": {"release": 0.1}}],
    "fx": [{"type": "echo", "delay": 0.13, "feedback": 0.5, "mix": 0.4}]})");
  synth::AudioBuffer loop;
  std::vector<std::string> errors;
  ASSERT_TRUE(synth::RenderSfx(src, "t", loop, errors)) << errors[0];
  // The last layer starts at 0.7 s and lasts 0.3 s, so it runs to 1.0 s, and the echo rings on
  // after it. The loop must still be exactly 0.8 s long: sound past the end may not stretch it.
  EXPECT_EQ(loop.frames(), static_cast<size_t>(0.8 * synth::kSampleRate));
  auto st = synth::Analyse(loop);
  EXPECT_LT(st.seamJump, 1.5);
  EXPECT_LT(st.seamBend, 1.5);
  st = synth::Analyse(RenderFixture("music/ditty.json"));
  EXPECT_LT(st.seamJump, 1.5);
  EXPECT_LT(st.seamBend, 1.5);

  // Cut the same loop short and the join is no longer seamless: the check can fail.
  synth::AudioBuffer cut = loop;
  // The new end falls near the middle of the loop, at a point that was not made to lead into the
  // first sample.
  cut.samples.resize(loop.samples.size() / 2 + 37);
  st = synth::Analyse(cut);
  // One bad measure is enough to show a broken join, so the larger of the two is taken. It has to
  // reach twice the 1.5 that the good loops stay under.
  EXPECT_GT(std::max(st.seamJump, st.seamBend), 3.0);
}

TEST(Synth, ExtendsLaysAFileOverItsBase) {
  std::vector<std::string> errors;
  Json merged;
  std::vector<fs::path> inputs;
  ASSERT_TRUE(synth::LoadSource(kFixture / "sfx/voiceHigh.json", merged, inputs, errors));
  EXPECT_EQ(merged["pitch"], 1.5);
  EXPECT_EQ(merged["layers"][0]["osc"], "saw");
  // The key is used up by the merge and must not stay in the result, which holds only the combined
  // fields.
  EXPECT_FALSE(merged.contains("extends"));
  // The base counts as an input as well, listed after the file that extends it.
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[1].filename(), "_voice.json");
}

TEST(Synth, RefusesBadSourcesNamingTheField) {
  // The second text is only a part of the expected message, and it is looked for in the first
  // error. The "t" in the first case is the name given to RenderSfx, followed by the path to the
  // faulty layer. The last source is well formed: a gain of 0 is refused because of what it
  // renders to.
  struct Case {
    const char* src;
    const char* what;
  } cases[] = {
      {R"({"layers": [{"osc": "sine", "freq": 440, "duration": 1, "colour": 3}]})", "t: layers[0]: unknown field \"colour\""},
      {R"({"loop": true, "layers": [{"osc": "white"}]})", "a loop needs its \"length\""},
      {R"({"layers": [{"osc": "sine", "duration": 1}]})", "a tone layer needs a \"freq\""},
      {R"({"layers": [{"osc": "sine", "freq": "H9", "duration": 1}]})", "unknown note \"H9\""},
      {R"({"layers": [{"osc": "white"}]})", "needs a \"duration\""},
      {R"({"layers": [{"osc": "white", "duration": 1, "filter": {"type": "formant", "vowel": "y"}}]})", "unknown vowel"},
      {R"({"layers": [{"osc": "white", "duration": 1}], "fx": [{"type": "chorus"}]})", "unknown effect \"chorus\""},
      {R"({"layers": [{"osc": "sine", "freq": 440, "duration": 1, "gain": 0}]})", "renders to silence"},
  };
  for (const auto& c : cases) {
    synth::AudioBuffer out;
    std::vector<std::string> errors;
    EXPECT_FALSE(synth::RenderSfx(Json::parse(c.src), "t", out, errors)) << c.src;
    ASSERT_FALSE(errors.empty()) << c.src;
    EXPECT_NE(errors[0].find(c.what), std::string::npos) << errors[0];
  }
}

TEST(Music, StepTokens) {
  using Kind = synth::StepToken::Kind;
  // Notes are MIDI numbers, with C4 = 60: C#5 is 72 + 1 = 73 and Eb3 is 48 + 3 = 51. A trailing
  // "!" raises the velocity to 1.3 and a trailing ' lowers it to 0.6. A colon starts a chord and
  // "/3" sets its octave, so ":Dm/3" is D3, F3, A3. In ":A7" the 7 is the seventh chord and not an
  // octave; without a slash the root sits in octave 4, at 69.
  struct Case {
    const char* token;
    Kind kind;
    std::vector<int> notes;
    double velocity;
  } cases[] = {
      {".", Kind::Rest, {}, 1},
      {"-", Kind::Tie, {}, 1},
      {"A4", Kind::Notes, {69}, 1},
      {"C#5!", Kind::Notes, {73}, 1.3},
      {"Eb3'", Kind::Notes, {51}, 0.6},
      {"C4+E4+G4", Kind::Notes, {60, 64, 67}, 1},
      {":Dm/3", Kind::Notes, {50, 53, 57}, 1},
      {":A7", Kind::Notes, {69, 73, 76, 79}, 1},
  };
  for (const auto& c : cases) {
    std::string error;
    // The list of hit names is empty, so each token has to be read as a rest, a tie or notes.
    auto t = synth::ParseStepToken(c.token, {}, error);
    ASSERT_TRUE(t) << c.token << ": " << error;
    EXPECT_EQ(t->kind, c.kind) << c.token;
    EXPECT_EQ(t->notes, c.notes) << c.token;
    EXPECT_DOUBLE_EQ(t->velocity, c.velocity) << c.token;
  }
  std::string error;
  // With a kit given, the same "+" that stacks notes stacks hits, and they come back in the order
  // written.
  auto hits = synth::ParseStepToken("k+h", {"k", "h", "s"}, error);
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->kind, Kind::Hits);
  EXPECT_EQ(hits->hits, (std::vector<std::string>{"k", "h"}));
  // One unknown part refuses the whole token, even though "k" is a hit of this kit.
  EXPECT_FALSE(synth::ParseStepToken("k+x", {"k"}, error));
  EXPECT_EQ(error, "\"x\" is neither a note nor a hit of the kit");
  EXPECT_FALSE(synth::ParseStepToken(":Cwobbly", {}, error));
}

TEST(Music, RefusesPatternsThatDoNotFitTheirBars) {
  // Pattern "a" has five steps where a bar takes four. Pattern "b" fills its bar but ties at step
  // 2, right after a rest. Only "a" is played by the section, so "b" has to be checked without
  // being used.
  Json src = Json::parse(R"({"instruments": {"p": {"layers": [{"osc": "sine"}]}},
    "patterns": {"a": {"instrument": "p", "stepsPerBar": 4, "notes": "C4 - . D4 E4"},
                 "b": {"instrument": "p", "stepsPerBar": 4, "notes": ". - C4 ."}},
    "sections": [{"bars": 1, "play": {"x": "a"}}]})");
  synth::AudioBuffer out;
  std::vector<std::string> errors;
  EXPECT_FALSE(synth::RenderMusic(src, "m", out, errors));
  // Both faults come back from a single call: the renderer does not stop at the first bad pattern.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "m: pattern \"a\": 5 steps is not a whole number of 4-step bars");
  EXPECT_EQ(errors[1], "m: pattern \"b\": step 2: \"-\" holds a note, but none sounds before it");
}

}  // namespace
