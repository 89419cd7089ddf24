// A listening check of the sounds and music the content build made from content/sfx and
// content/music: each is there, peaks where its source asks without clipping, and every loop
// joins end to start. Skipped when the content has not been built.
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/synth/audio_io.h"
#include "tools/synth/music.h"
#include "tools/synth/sfx.h"

namespace fs = std::filesystem;
namespace synth = tools::synth;

namespace {

struct Shipped {
  fs::path source, built;
  nlohmann::json src;
};

std::vector<Shipped> ShippedAudio(const char* folder, const char* outFolder, const char* ext) {
  std::vector<Shipped> list;
  for (const auto& e : fs::directory_iterator(fs::path(TC_SOURCE_DIR) / "content" / folder)) {
    std::string stem = e.path().stem().string();
    if (e.path().extension() != ".json" || stem[0] == '_') continue;
    Shipped s{e.path(), fs::path(TC_CONTENT_DIR) / outFolder / (stem + ext), {}};
    std::vector<fs::path> inputs;
    std::vector<std::string> errors;
    EXPECT_TRUE(synth::LoadSource(e.path(), s.src, inputs, errors)) << e.path();
    list.push_back(std::move(s));
  }
  return list;
}

void Check(const Shipped& s, bool music) {
  synth::AudioBuffer audio;
  std::string error;
  ASSERT_TRUE(synth::ReadAudio(s.built, audio, &error)) << error;
  auto st = synth::Analyse(audio);
  double wanted = s.src.value("peak", -1.0);
  if (music) {
    // Vorbis lifts peaks by up to a decibel; the source leaves room for that.
    EXPECT_LE(st.peakDb, -0.2) << s.built.filename();
    EXPECT_GE(st.peakDb, wanted - 0.6) << s.built.filename();
  } else {
    EXPECT_NEAR(st.peakDb, wanted, 0.05) << s.built.filename();
  }
  EXPECT_EQ(st.clipped, 0u) << s.built.filename();
  bool loop = music ? s.src.value("loop", true) : s.src.value("loop", false);
  if (loop) {
    EXPECT_LT(st.seamJump, 1.5) << s.built.filename();
    EXPECT_LT(st.seamBend, 1.5) << s.built.filename();
  }
  if (music && loop) {
    EXPECT_GE(audio.seconds(), 60.0) << s.built.filename();
  }
}

TEST(ShippedAudio, EverySoundAndPieceIsBuiltLevelAndSeamless) {
  if (!fs::exists(fs::path(TC_CONTENT_DIR) / "sounds")) GTEST_SKIP() << "content not built at " << TC_CONTENT_DIR;
  for (const auto& s : ShippedAudio("sfx", "sounds", ".wav")) {
    ASSERT_TRUE(fs::exists(s.built)) << s.built;
    Check(s, false);  // jingles written as music are WAV files too
  }
  for (const auto& s : ShippedAudio("music", "music", ".ogg")) {
    ASSERT_TRUE(fs::exists(s.built)) << s.built;
    Check(s, true);
  }
}

}  // namespace
