/*
 * Tests how a sound source turns its fields and calls into voices on the null backend, which keeps
 * a record of plays, pauses, resumes and stops instead of making sound. Every test starts with two
 * snapshots, "full" and "mix", and builds its sources with MakeSource. Time passes through Frames
 * at 60 frames a second, so clip positions follow from frame counts. Results are read from the
 * source, from the voice's parameters and from the order of the records.
 */
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_source.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;
using nlohmann::json;
using Kind = AudioRecord::Kind;

class SoundSourceTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The base SetUp goes first because the mixer settings and the null backend below depend on
    // it.
    EngineTest::SetUp();
    std::string error;
    // "full" names no groups, so they are at 0 dB. In "mix", -6.0206 dB is 20 * log10(0.5), a gain
    // of one half.
    ASSERT_TRUE(Mixer::Get().LoadSettings(
        {{"snapshots",
          {{"full", json::object()},
           {"mix", {{"Music", -6.0206}, {"UI", -80}, {"Game", -20}}}}},
         {"start", "full"}},
        "mixer.json", &error))
        << error;
    null_ = Mixer::Get().nullBackend();
    ASSERT_NE(null_, nullptr) << "tests run on the null backend";
  }
  SoundSource* MakeSource(const std::string& name, double clipSeconds) {
    auto* s = SceneObject::Create(name)->AddComponent<SoundSource>();
    // The clip is named after its object, so "fire" plays "fireClip" and its records can be looked
    // up by that name.
    s->clip = audio_test::SineClip(name + "Clip", clipSeconds);
    return s;
  }
  NullAudioBackend* null_ = nullptr;
};

TEST_F(SoundSourceTest, WhatIsHeardIsVolumeTimesGroupTimesMute) {
  Mixer::Get().TransitionTo("mix", 0);
  // Expected gain is the volume, held between 0 and 1, times the group's gain, or 0 when muted.
  // Game at volume 0.8 gives 0.8 * 0.1 = 0.08, and at volume 3.0 it is held to 1 * 0.1 = 0.1.
  struct Case {
    AudioGroup group;
    float volume;
    bool mute;
    float gain;
  } cases[] = {
      {AudioGroup::Music, 1.0f, false, 0.5f},   // -6 dB is half
      {AudioGroup::Music, 0.5f, false, 0.25f},
      {AudioGroup::Game, 0.8f, false, 0.08f},   // -20 dB is a tenth
      {AudioGroup::UI, 1.0f, false, 0.0f},      // -80 dB is silence
      {AudioGroup::Music, 1.0f, true, 0.0f},
      {AudioGroup::Game, 3.0f, false, 0.1f},    // volume stops at 1
      {AudioGroup::Game, -1.0f, false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(AudioGroupName(c.group)) + " " + std::to_string(c.volume) + (c.mute ? " muted" : ""));
    SoundSource* s = MakeSource("s", 5);
    s->group = c.group;
    s->volume = c.volume;
    s->mute = c.mute;
    // Read before Play, so the gain has to be worked out from the fields and the mix, without a
    // voice.
    EXPECT_NEAR(s->effectiveGain(), c.gain, 1e-4);
    s->Play();
    EXPECT_NEAR(null_->ParamsOf(s->voice())->gain, c.gain, 1e-4) << "the voice starts at that gain";
    auto play = null_->records().back();
    EXPECT_EQ(play.kind, Kind::Play);
    EXPECT_EQ(play.group, c.group);
    EXPECT_EQ(play.clip, "sClip");
    // The frame after Destroy clears the source away before the next case makes another one with
    // the same name.
    Destroy(&s->gameObject());
    Frames(1);
  }
}

TEST_F(SoundSourceTest, AClipStopsPlayingAtItsEndByRealTime) {
  // A 0.5 s clip is 30 frames at pitch 1, 15 at pitch 2 and 60 at pitch 0.5. Each count stops one
  // frame short, and one more frame must end the clip. The looping case runs 615 frames, or 10.25
  // s, which is 20 full loops and 0.25 s.
  struct Case {
    float pitch;
    bool loop;
    int framesStillPlaying;  // a 0.5 s clip at 60 frames a second
  } cases[] = {{1.0f, false, 29}, {2.0f, false, 14}, {0.5f, false, 59}, {1.0f, true, 615}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (c.loop ? " looping" : ""));
    SoundSource* s = MakeSource("s", 0.5);
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->Play();
    Time::SetTimeScale(0);  // sound plays on in a paused game
    Frames(c.framesStillPlaying);
    EXPECT_TRUE(s->isPlaying());
    if (c.loop) {
      EXPECT_NEAR(s->time(), 0.25, 1e-3) << "615 frames are 20.5 loops";
    } else {
      Frames(1);
      EXPECT_FALSE(s->isPlaying());
      // A clip that ran out goes back to the start instead of staying at its end.
      EXPECT_EQ(s->time(), 0.0f);
    }
    // Time scale is global, so it is set back before the next case.
    Time::SetTimeScale(1);
    Destroy(&s->gameObject());
    Frames(1);
  }
  EXPECT_EQ(Mixer::Get().soundingSources(), 0u);
  EXPECT_EQ(null_->liveVoices(), 0u);
}

TEST_F(SoundSourceTest, PauseHoldsThePlaceAndDeactivationOrDestructionStops) {
  SoundSource* s = MakeSource("fire", 1.0);
  s->Play();
  Frames(30);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // Two seconds of pause, longer than the clip itself, must not move it from the 0.5 s it had
  // reached.
  Frames(120);
  EXPECT_NEAR(s->time(), 0.5, 1e-3);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Frames(15);
  EXPECT_NEAR(s->time(), 0.75, 1e-3);

  // Deactivation is a real stop, not a pause: the voice is given up and a Stop is recorded.
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(null_->RecordsOf(Kind::Stop, "fireClip").size(), 1u);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "an inactive source does not play";
  s->gameObject().SetActive(true);
  EXPECT_FALSE(s->isPlaying()) << "coming back does not resume (no playOnAwake)";
  s->playOnAwake = true;
  // Setting playOnAwake on an active object starts nothing by itself, so the object is switched
  // off and on again to trigger it.
  s->gameObject().SetActive(false);
  s->gameObject().SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "playOnAwake plays whenever the object becomes active";
  EXPECT_NEAR(s->time(), 0.0, 1e-6);

  s->Pause();
  Destroy(&s->gameObject());
  Frames(1);
  EXPECT_EQ(null_->RecordsOf(Kind::Stop, "fireClip").size(), 2u) << "a paused source stops when destroyed";
  EXPECT_EQ(null_->liveVoices(), 0u);
  std::vector<Kind> kinds;
  for (const auto& r : null_->records()) kinds.push_back(r.kind);
  // The whole history in order. The Play on the inactive object left no entry, and the first Stop
  // comes from deactivation, the second from destruction.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume, Kind::Stop, Kind::Play, Kind::Pause, Kind::Stop}));
}

TEST_F(SoundSourceTest, PlayRestartsOneShotsLayerAndANewClipCutsTheOldOne) {
  SoundSource* s = MakeSource("cannon", 1.0);
  s->Play();
  Frames(30);
  // Playing again while the clip sounds ends the old voice first, which is why one Stop is on
  // record.
  s->Play();
  EXPECT_NEAR(s->time(), 0.0, 1e-6) << "Play starts over";
  EXPECT_EQ(null_->RecordsOf(Kind::Stop).size(), 1u);

  SoundClipRef boom = audio_test::SineClip("boom", 0.25);
  s->volume = 0.5f;
  // The one-shot's own scale multiplies the source's volume: 0.5 * 0.5 = 0.25, with the group at 0
  // dB.
  s->PlayOneShot(boom, 0.5f);
  auto shot = null_->records().back();
  EXPECT_EQ(shot.clip, "boom");
  EXPECT_FLOAT_EQ(shot.gain, 0.25f);
  EXPECT_FALSE(shot.loop);
  s->Stop();
  EXPECT_FALSE(s->isPlaying()) << "Stop silences one-shots too";
  s->PlayOneShot(boom);
  EXPECT_TRUE(s->isPlaying()) << "a one-shot alone counts as playing";
  Frames(15);
  EXPECT_FALSE(s->isPlaying()) << "a quarter of a second is 15 frames";
  EXPECT_EQ(s->clip->name(), "cannonClip") << "a one-shot leaves the clip alone";

  s->Play();
  s->clip = audio_test::SineClip("other", 1.0);
  // The answer changes as soon as the field does, but the old voice's Stop is looked for after the
  // next frame.
  EXPECT_FALSE(s->isPlaying()) << "the old clip no longer counts once replaced";
  Frames(1);
  EXPECT_EQ(null_->RecordsOf(Kind::Stop, "cannonClip").size(), 3u) << "restarted, stopped, replaced";
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(null_->records().back().clip, "other");

  s->Stop();
  s->SetTime(0.5f);
  s->Play();
  EXPECT_NEAR(s->time(), 0.5, 1e-6) << "a time set while stopped is where the next play starts";
  // While playing, SetTime moves the sounding clip at once, without a frame in between.
  s->SetTime(0.25f);
  EXPECT_NEAR(s->time(), 0.25, 1e-6);
}

TEST_F(SoundSourceTest, TheReportListsTheMixAndWhatPlayed) {
  SoundSource* s = MakeSource("ambience", 2.0);
  s->loop = true;
  s->group = AudioGroup::Music;
  s->Play();
  // The snapshot changes after Play, so the report has to show the gain as it is now: Music in
  // "mix" gives 0.5, not the 1.0 the voice started with.
  Mixer::Get().TransitionTo("mix", 0);
  Frames(1);
  json report = engine().BuildReport()["audio"];
  EXPECT_EQ(report["backend"], "null");
  EXPECT_EQ(report["snapshot"], "mix");
  EXPECT_NEAR(report["groupsDb"]["Game"].get<float>(), -20, 1e-4);
  ASSERT_EQ(report["sounding"].size(), 1u);
  EXPECT_EQ(report["sounding"][0]["clip"], "ambienceClip");
  EXPECT_NEAR(report["sounding"][0]["gain"].get<float>(), 0.5f, 1e-3);
  // The gain change adds no record; the one Play is still the whole history.
  ASSERT_EQ(report["records"].size(), 1u);
  EXPECT_EQ(report["records"][0]["kind"], "play");
  EXPECT_EQ(report["records"][0]["object"], "ambience");
}

}  // namespace
