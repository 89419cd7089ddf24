/*
 * Tests the shared mixer from its JSON settings to the gain a playing voice ends up with. Settings
 * define named snapshots of group volumes in decibels, a transition moves the mix to one of them,
 * and frames carry the change on to sounding sources. Most tests load a small fixed mix through
 * LoadMix; the others read the game's mixer.json or start an engine on a temporary content folder.
 * Rejected settings and unknown snapshot names are checked through the error text or the log.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_source.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/reflection.h"
#include "support/engine_fixture.h"

// A component holding a snapshot, as the game's root holds its seven.
class SnapshotHolder : public eng::Component {
 public:
  eng::MixerSnapshotRef snap;
};
// Registration is what lets the templates below name this type and fill its "snap" field from
// JSON.
TC_REGISTER_COMPONENT(SnapshotHolder) { t.Field("snap", &SnapshotHolder::snap); }

namespace {

using namespace eng;
using nlohmann::json;

class MixerTest : public testing_support::EngineTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void; after a failed
  // load the test goes on with the mixer as it stands.
  Mixer& LoadMix(const json& doc) {
    Mixer& m = Mixer::Get();
    std::string error;
    EXPECT_TRUE(m.LoadSettings(doc, "mixer.json", &error)) << error;
    return m;
  }
  // "quiet" leaves out UI on purpose: the transition test relies on a missing group being at 0 dB.
  const json kMix = {{"groups", {"Music", "UI", "Game"}},
                     {"start", "on"},
                     {"snapshots",
                      {{"on", {{"Music", 0}, {"UI", 0}, {"Game", 0}}},
                       {"quiet", {{"Music", -80}, {"Game", -20}}},
                       {"off", {{"Music", -80}, {"UI", -80}, {"Game", -80}}}}}};
};

TEST_F(MixerTest, TransitionsMoveInDecibelsOverRealTimeEvenWithTheGamePaused) {
  Mixer& m = LoadMix(kMix);
  EXPECT_EQ(m.activeSnapshot(), "on");
  Time::SetTimeScale(0);  // the pause menu stops game time, not the mix
  m.TransitionTo("quiet", 1.0f);
  EXPECT_TRUE(m.transitioning());
  // Frame counts add up from row to row: 0, 15, 30, 60 and 120 frames into a fade of 60. After 15
  // frames a quarter is done, so Music is at -80 * 0.25 = -20 dB and Game at -20 * 0.25 = -5 dB.
  // The last row runs a second past the end to show that the volumes stay put.
  struct Step {
    int frames;  // of 1/60 s
    float musicDb, uiDb, gameDb;
  } steps[] = {{0, 0, 0, 0}, {15, -20, 0, -5}, {15, -40, 0, -10}, {30, -80, 0, -20}, {60, -80, 0, -20}};
  for (const auto& s : steps) {
    Frames(s.frames);
    SCOPED_TRACE(engine().time().realtime);
    EXPECT_NEAR(m.GroupVolumeDb(AudioGroup::Music), s.musicDb, 0.01);
    EXPECT_NEAR(m.GroupVolumeDb(AudioGroup::UI), s.uiDb, 0.01) << "a group the snapshot leaves out is at 0 dB";
    EXPECT_NEAR(m.GroupVolumeDb(AudioGroup::Game), s.gameDb, 0.01);
  }
  EXPECT_FALSE(m.transitioning());
  EXPECT_EQ(m.GroupGain(AudioGroup::Music), 0.0f) << "-80 dB is silence";
  // Gain is 10^(dB / 20), so -20 dB gives 0.1.
  EXPECT_NEAR(m.GroupGain(AudioGroup::Game), 0.1f, 1e-4);

  // A new transition starts from where the mix is, even half way through another.
  m.TransitionTo("on", 0.5f);
  // 15 frames are half of the 0.5 s fade, which puts Music midway between -80 and 0 dB.
  Frames(15);
  EXPECT_NEAR(m.GroupVolumeDb(AudioGroup::Music), -40, 0.01);
  m.TransitionTo("off", 0);
  EXPECT_EQ(m.GroupVolumeDb(AudioGroup::Music), -80) << "0 seconds is at once";
  EXPECT_EQ(m.GroupVolumeDb(AudioGroup::UI), -80);
  EXPECT_EQ(m.activeSnapshot(), "off");

  // Clearing the log first means the message found below comes from this call. A failed transition
  // also has to leave the active snapshot as it was.
  Log::ClearMemory();
  EXPECT_FALSE(m.TransitionTo("nope", 0));
  EXPECT_TRUE(Log::Contains("no mixer snapshot named \"nope\""));
  EXPECT_EQ(m.activeSnapshot(), "off");
}

TEST_F(MixerTest, SnapshotChangesReachPlayingSourcesByTheEndOfTheFrame) {
  Mixer& m = LoadMix(kMix);
  auto* source = SceneObject::Create("music")->AddComponent<SoundSource>();
  source->clip = audio_test::SineClip("tune", 10);
  source->group = AudioGroup::Game;
  source->volume = 0.5f;
  source->Play();
  auto* null = m.nullBackend();
  ASSERT_NE(null, nullptr);
  // Game is at 0 dB in "on", so the source's volume of 0.5 reaches the voice unchanged.
  EXPECT_FLOAT_EQ(null->ParamsOf(source->voice())->gain, 0.5f);
  m.TransitionTo("quiet", 0);
  // The transition takes no time, but the voice's parameters are checked after a frame has run.
  // Game at -20 dB then gives 0.5 * 0.1 = 0.05.
  Frames(1);
  EXPECT_NEAR(null->ParamsOf(source->voice())->gain, 0.05f, 1e-5);
  source->mute = true;
  Frames(1);
  EXPECT_EQ(null->ParamsOf(source->voice())->gain, 0.0f);
  EXPECT_TRUE(source->isPlaying()) << "a muted source keeps playing";
}

// A valid mix is loaded first and the same mixer is given one bad document after another. "quiet"
// appears in none of them, so still finding it proves that a failed load kept the earlier
// snapshots.
TEST_F(MixerTest, BadSettingsNameTheFileAndThePlaceAndChangeNothing) {
  Mixer& m = LoadMix(kMix);
  struct Case {
    json doc;
    const char* message;
  } cases[] = {
      {json::array(), "mixer.json: expected an object"},
      {{{"snapshots", json::object()}}, "mixer.json: snapshots: expected an object of named snapshots"},
      {{{"snapshots", {{"a", {{"Sfx", 0}}}}}}, "mixer.json: snapshots.a.Sfx: unknown group"},
      {{{"snapshots", {{"a", {{"Music", "loud"}}}}}}, "mixer.json: snapshots.a.Music: expected a volume in dB"},
      {{{"snapshots", {{"a", {{"Music", 30}}}}}}, "mixer.json: snapshots.a.Music: volume 30 dB is above"},
      {{{"snapshots", {{"a", json::object()}}}, {"start", "b"}}, "mixer.json: start: no snapshot named \"b\""},
      {{{"groups", {"Music", "Voices"}}, {"snapshots", {{"a", json::object()}}}}, "mixer.json: groups[1]: unknown group"},
      {{{"snapshot", json::object()}}, "mixer.json: snapshot: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc.dump());
    std::string error;
    EXPECT_FALSE(m.LoadSettings(c.doc, "mixer.json", &error));
    // rfind with position 0 tests for a prefix, so a message may go on after the expected text,
    // for example with the limit that 30 dB exceeds.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_NE(m.FindSnapshot("quiet"), nullptr);
  }
}

// The game's own mixer.json: seven snapshots from the sound switch, the music switch and the
// pause menu.
TEST_F(MixerTest, TheGamesSnapshotsFollowTheSoundAndMusicSwitches) {
  std::ifstream in(std::string(TC_SOURCE_DIR) + "/content/mixer.json");
  ASSERT_TRUE(in) << "content/mixer.json";
  Mixer& m = LoadMix(json::parse(in));
  // The Paused rows silence Game and otherwise match their partners. Go by the columns rather than
  // the names: UIOnGameOffMusicOn expects the UI group to be silent too.
  struct Case {
    const char* name;
    bool music, ui, game;  // heard at all
  } cases[] = {
      {"allEnable", true, true, true},
      {"allEnablePaused", true, true, false},
      {"UIOnGameOnMusicOff", false, true, true},
      {"UIOnGameOnMusicOffPaused", false, true, false},
      {"UIOnGameOffMusicOn", true, false, false},
      {"UIOnGameOffMusicOnPaused", true, false, false},
      {"AllOff", false, false, false},
  };
  // Ties the table to the file: a snapshot added to mixer.json fails here until it has a row.
  EXPECT_EQ(m.snapshots().size(), std::size(cases));
  EXPECT_EQ(m.activeSnapshot(), "allEnable");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero seconds applies the snapshot at once, so the gains can be read without running a frame.
    // Comparing with 0 works because a group at -80 dB has a gain of exactly 0.
    ASSERT_TRUE(m.TransitionTo(c.name, 0));
    EXPECT_EQ(m.GroupGain(AudioGroup::Music) > 0, c.music);
    EXPECT_EQ(m.GroupGain(AudioGroup::UI) > 0, c.ui);
    EXPECT_EQ(m.GroupGain(AudioGroup::Game) > 0, c.game);
  }
  EXPECT_EQ(m.FindSnapshot("allEnable")->VolumeDb(AudioGroup::Music), 0) << "music on is full volume";
}

TEST_F(MixerTest, ScenesNameSnapshotsThatTheMixerHas) {
  testing_support::TempDir dir;
  audio_test::CopyProjectSettings(dir.path());
  // The settings and templates are written before StartEngine, since starting the engine is what
  // loads this folder's mixer.json.
  dir.Write("mixer.json", kMix.dump());
  dir.Write("templates/root.json", R"({ "components": [ { "type": "SnapshotHolder", "snap": { "snapshot": "quiet" } } ] })");
  dir.Write("templates/typo.json", R"({ "components": [ { "type": "SnapshotHolder", "snap": { "snapshot": "qiuet" } } ] })");
  StartEngine(dir.path());
  EXPECT_EQ(Mixer::Get().activeSnapshot(), "on") << "the start snapshot of the content's mixer.json";
  SceneObject* obj = Instantiate(std::string("root"));
  ASSERT_NE(obj, nullptr);
  auto* holder = obj->GetComponent<SnapshotHolder>();
  ASSERT_NE(holder, nullptr);
  // Goes through the reference read from the template, not through the mixer by name, so it proves
  // that the field was bound to "quiet".
  holder->snap.TransitionTo(0);
  EXPECT_EQ(Mixer::Get().activeSnapshot(), "quiet");
  EXPECT_EQ(Mixer::Get().GroupVolumeDb(AudioGroup::Game), -20);
  Log::ClearMemory();
  // A misspelt snapshot makes the whole template fail to instantiate, not just the one field.
  EXPECT_EQ(Instantiate(std::string("typo")), nullptr);
  EXPECT_TRUE(Log::Contains("unknown mixer snapshot \"qiuet\""));
}

}  // namespace
