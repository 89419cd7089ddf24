/*
 * Follows sound clips from files in a content folder to the sources that play them. Every test
 * starts an engine on its own temporary folder, writes sounds or templates there and loads them by
 * name relative to it. Loading a clip does not decode it; Preload, DecodeAhead or a request for
 * the samples does. The tests also pin down what a bad file does and what a scene template sets on
 * a source.
 */
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/scene/scene_loader.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class SoundClipTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The project settings must be in the folder before the engine starts on it.
    audio_test::CopyProjectSettings(dir_.path());
    StartEngine(dir_.path());
  }
  testing_support::TempDir dir_;
};

// The cases vary container, encoding, rate and channel count together, so a decoder that assumed
// one fixed layout would fail at least one of them.
TEST_F(SoundClipTest, FilesDecodeToSixteenBitPcmWhateverTheirFormat) {
  struct Case {
    const char* file;
    int format;
    int rate;
    int channels;
  } cases[] = {
      {"sounds/beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
      {"music/tune.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
      {"sounds/hum.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
      {"sounds/float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The files are written while the engine is already running, so Load has to find them in the
    // folder at that point, not in a list made at the start.
    ASSERT_TRUE(audio_test::WriteSine(dir_.path() / c.file, c.format, 0.25, c.rate, c.channels));
    std::string name = c.file;
    // Cuts at the last dot, so "sounds/beep.wav" is loaded as "sounds/beep".
    name = name.substr(0, name.rfind('.'));  // the extension is optional
    SoundClipRef clip = SoundClip::Load(name);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->loaded()) << "decoding waits for the first use";
    EXPECT_NEAR(clip->length(), 0.25, 0.01) << "the header tells the length";
    EXPECT_FALSE(clip->loaded()) << "asking the length decodes nothing";
    clip->Preload();
    EXPECT_TRUE(clip->loaded());
    EXPECT_FALSE(clip->broken());
    EXPECT_EQ(clip->rate(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    // Checked again because the length was first read from the header and must still agree once
    // the samples are there.
    EXPECT_NEAR(clip->length(), 0.25, 0.01);
    // A half-scale sine stays a half-scale sine through encoding and decoding.
    EXPECT_NEAR(audio_test::Peak(clip->samples()), 16384, 800);
    EXPECT_EQ(SoundClip::Load(name), clip) << "one decoded clip per name";
    EXPECT_EQ(SoundClip::Load(c.file)->name(), c.file) << "the full file name works too";
  }
}

TEST_F(SoundClipTest, DecodingAheadGivesTheSamplesADecodeOnTheSpotGives) {
  ASSERT_TRUE(audio_test::WriteSine(dir_.path() / "music/a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3.0, 44100, 2));
  // The copies have the same bytes under other names. Loading one name twice gives the same clip,
  // so comparing two separate decodes takes two names.
  std::filesystem::copy_file(dir_.path() / "music/a.ogg", dir_.path() / "music/b.ogg");
  std::filesystem::copy_file(dir_.path() / "music/a.ogg", dir_.path() / "music/c.ogg");
  SoundClipRef ahead = SoundClip::Load("music/a");
  ahead->DecodeAhead();
  SoundClipRef onTheSpot = SoundClip::Load("music/b");
  // Called while the worker may still be decoding, so samples() has to give the complete result
  // whatever stage the worker has reached. For the other clip, the same call does the decoding.
  auto a = ahead->samples();
  auto b = onTheSpot->samples();
  // Must stop the test on a mismatch, because std::equal below reads as many samples from b as a
  // has.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  // The file is stereo, so there are half as many frames as samples.
  EXPECT_EQ(ahead->frames(), static_cast<int64_t>(a.size()) / 2);
  EXPECT_NEAR(ahead->length(), 3.0, 0.01);

  // A clip dropped while its worker is busy goes without waiting for the whole file.
  SoundClipRef dropped = SoundClip::Load("music/c");
  dropped->DecodeAhead();
  // Runs while the test still holds the clip; the reset after it then gives up the test's own
  // reference.
  Engine::Get().resources().UnloadUnused();
  dropped.reset();
}

TEST_F(SoundClipTest, AMissingOrBrokenFileLogsOnceAndPlaysSilence) {
  // Starts with the RIFF tag of a WAV file but has no valid content after it, so the file is found
  // and then fails to decode.
  dir_.Write("sounds/bad.wav", "RIFF this is not a sound file at all");
  // The three cases fail at different points: no such file, a file that cannot be decoded, and a
  // name that climbs out of the content folder and is refused.
  struct Case {
    const char* name;
    const char* logged;
  } cases[] = {
      {"sounds/nothere", "sound clip \"sounds/nothere\" not found"},
      {"sounds/bad", "sound clip \"sounds/bad\""},
      {"../outside", "sound clip \"../outside\" refused"},
  };
  SceneObject* obj = SceneObject::Create("speaker");
  auto* source = obj->AddComponent<SoundSource>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the count below holds nothing from the one before.
    Log::ClearMemory();
    SoundClipRef clip = SoundClip::Load(c.name);
    clip->Preload();
    // A second load and preload of the same name must add no log line, so the clip has to remember
    // that it failed.
    SoundClip::Load(c.name)->Preload();
    EXPECT_TRUE(clip->broken());
    EXPECT_EQ(clip->frames(), 0);
    size_t lines = 0;
    for (const auto& l : Log::Lines())
      if (l.text.find(c.logged) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u) << "one line naming the clip";
    source->clip = clip;
    // Playing a broken clip is allowed: it starts nothing, and the frames after it must run as
    // usual.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    Frames(2);
  }
}

// Takes a source from JSON to the backend: first the component's fields are checked, then the play
// record, which shows that the values were in place before playOnAwake started the sound.
TEST_F(SoundClipTest, SceneFieldsSetASourceUp) {
  ASSERT_TRUE(audio_test::WriteSine(dir_.path() / "sounds/winKoko.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5, 22050, 1));
  dir_.Write("templates/speaker.json", R"({ "name": "speaker", "components": [
      { "type": "SoundSource", "clip": { "clip": "sounds/winKoko" }, "volume": 0.5, "pitch": 1.5,
        "loop": true, "mute": false, "playOnAwake": true, "group": "Music" } ] })");
  SceneObject* obj = Instantiate(std::string("speaker"));
  ASSERT_NE(obj, nullptr);
  auto* source = obj->GetComponent<SoundSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip, SoundClip::Load("sounds/winKoko"));
  EXPECT_FLOAT_EQ(source->volume, 0.5f);
  EXPECT_FLOAT_EQ(source->pitch, 1.5f);
  EXPECT_TRUE(source->loop);
  EXPECT_EQ(source->group, AudioGroup::Music);
  EXPECT_TRUE(source->isPlaying()) << "play on awake";
  auto plays = Mixer::Get().nullBackend()->RecordsOf(AudioRecord::Kind::Play, "sounds/winKoko");
  // Exactly one play: instantiating the template must not start the clip twice.
  ASSERT_EQ(plays.size(), 1u);
  // The record names the scene object, not the clip or the component type.
  EXPECT_EQ(plays[0].source, "speaker");
  EXPECT_EQ(plays[0].group, AudioGroup::Music);
  EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
  EXPECT_TRUE(plays[0].loop);

  dir_.Write("templates/bad.json", R"({ "components": [ { "type": "SoundSource", "group": "Sfx" } ] })");
  Log::ClearMemory();
  // One bad field fails the whole template, and the log then names the unknown group.
  EXPECT_EQ(Instantiate(std::string("bad")), nullptr);
  EXPECT_TRUE(Log::Contains("Sfx")) << "an unknown group is a content error";
}

}  // namespace
