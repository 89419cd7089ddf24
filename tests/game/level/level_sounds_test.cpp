// The level's own sounds and the background shakes: the ambience a second after the start, the
// fades and their remembered volumes, the fire loop, the settings when the pause menu closes,
// rain, and shakes that always start from the rest position.
#include "engine/scene/reflection.h"
#include "engine/time/tween.h"
#include "game/level/level_fixture.h"

namespace game_testing {

// A rain that counts what the level asks of it.
class StandInRain : public eng::Component {
 public:
  // Hands its own object to the level, as the level asks for a rain to start but has no typed link
  // to this class. The check covers a rain started while no level is published.
  void InitRain() {
    ++inits;
    if (auto* level = game::LevelController::levelController.Get()) level->SetRainObject(&gameObject());
  }
  void DisappearRain() { ++disappears; }
  int inits = 0, disappears = 0;
};
// The tests call neither method themselves, so the counters rise only through calls from the game,
// which can find the methods by these names.
TC_REGISTER_COMPONENT(StandInRain) {
  t.Method("InitRain", &StandInRain::InitRain).Method("DisappearRain", &StandInRain::DisappearRain);
}

namespace {

using game::AmbientType;
using game::Constants;

// Counts the plays in the backend's current records; a test that loads twice has to clear them in
// between.
size_t Plays(eng::NullAudioBackend& audio, const std::string& clip) {
  return audio.RecordsOf(eng::AudioRecord::Kind::Play, clip).size();
}

// Checks at about 0.9 s and 1.1 s enclose the one-second start from both sides.
TEST_F(LevelTest, TheAmbienceStartsASecondAfterTheLevelAtItsSceneVolume) {
  LoadLevel();
  eng::SoundSource* ambient = level()->ambientAS.Get();
  // 0.7 is the volume the fixture gives the ambientAS source, remembered before anything has
  // played.
  EXPECT_FLOAT_EQ(level()->oldAmbientAsVolume, 0.7f);
  Seconds(0.9);
  EXPECT_EQ(Plays(audio(), "sounds/ambientNight1"), 0u);
  Seconds(0.2);
  EXPECT_EQ(Plays(audio(), "sounds/ambientNight1"), 1u);
  EXPECT_FLOAT_EQ(ambient->volume, 0.7f);
  EXPECT_EQ(game::InitGame::Instance->tempAudioClip, game::InitGame::Instance->musicAudioClips[1].audioClip)
      << "the level music";
}

TEST_F(LevelTest, ARainLevelStartsItsRainAndPlaysTheRainLoopEvenWithoutRain) {
  for (bool withRain : {false, true}) {
    SCOPED_TRACE(withRain ? "with rain" : "without rain");
    LevelOptions o;
    o.levelFields = {{"ambientType", "RAIN"}};
    if (withRain)
      o.extraObjects = nlohmann::json::array(
          {{{"name", "rain"}, {"tag", "Rain"}, {"active", false}, {"components", nlohmann::json::array({{{"type", "StandInRain"}}})}}});
    // Without this, the play from the first pass would still be counted in the second, giving 2
    // instead of 1.
    audio().ClearRecords();
    LoadLevel(o);
    Seconds(1.1);
    EXPECT_EQ(Plays(audio(), "sounds/ambientRain"), 1u);
    if (!withRain) continue;
    // The rain object is written as inactive, so finding it active here shows that the level
    // switched it on.
    auto* rain = engine().world().FindObjectOfType<StandInRain>();
    ASSERT_NE(rain, nullptr) << "the rain was switched on";
    EXPECT_EQ(rain->inits, 1);
    // LoadLevel made the default single monster, so this one death is also the last.
    KillMonsters(1);
    Seconds(5);
    EXPECT_EQ(rain->disappears, 1) << "the rain goes at daylight";
  }
}

TEST_F(LevelTest, AFadeTakesTheVolumeDownStepByStepAndAPlayBringsItBack) {
  LoadLevel();
  // 80000 samples at 8000 a second last ten seconds, so the clip cannot simply run out while the
  // fade is being measured.
  level()->night_1_ambient_clip = eng::SoundClip::FromSamples("ambientLoop", std::vector<int16_t>(80000, 100), 1, 8000);
  Seconds(1.1);
  eng::SoundSource* ambient = level()->ambientAS.Get();
  level()->StopAmbientAs();
  EXPECT_NEAR(ambient->volume, 0.65f, 1e-5) << "the first step at once";
  // The first of the 14 steps has already happened inside StopAmbientAs, leaving 13 steps of two
  // frames each: 26. The cap of 200 frames makes a fade that never ends fail the check below
  // instead of hanging.
  int frames = 0;
  while (ambient->volume > 0 && frames < 200) Frames(1), ++frames;
  // 0.7 / 0.05 = 14 steps, one every 0.03 s (two frames).
  EXPECT_NEAR(frames, 26, 2);
  Frames(3);
  EXPECT_FALSE(ambient->isPlaying());
  EXPECT_GE(audio().RecordsOf(eng::AudioRecord::Kind::Stop, "ambientLoop").size(), 1u);
  // The source stands at volume 0 here, so 0.7 can only come from the remembered volume.
  level()->PlayAmbientAS();
  EXPECT_FLOAT_EQ(ambient->volume, 0.7f);
  // A play during a fade stops the fade.
  level()->StopAmbientAs();
  // Four frames let the fade get under way. If it outlived the play, the ten frames after it would
  // take about five more steps off the volume.
  Frames(4);
  level()->PlayAmbientAS();
  Frames(10);
  EXPECT_FLOAT_EQ(ambient->volume, 0.7f);
}

// Each report stands for one more fire in the level; only the first may start the loop, and the
// source keeps its scene volume.
TEST_F(LevelTest, SeveralFiresStartTheFireLoopOnce) {
  LoadLevel();
  level()->fireAS->clip = eng::SoundClip::FromSamples("fireLoop", std::vector<int16_t>(8000, 100), 1, 8000);
  level()->SetLevelHasFire();
  level()->SetLevelHasFire();
  level()->SetLevelHasFire();
  Frames(1);
  EXPECT_EQ(Plays(audio(), "fireLoop"), 1u);
  EXPECT_FLOAT_EQ(level()->fireAS->volume, 0.6f);
}

TEST_F(LevelTest, ClosingThePauseMenuFollowsTheSoundSetting) {
  LoadLevel();
  Seconds(1.1);
  level()->fireAS->clip = eng::SoundClip::FromSamples("fireLoop", std::vector<int16_t>(80000, 100), 1, 8000);
  level()->SetLevelHasFire();
  auto& bus = game::NotificationCenter::getI();
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  // Changed between pause and resume, as a player would do in the menu. The setting has to be
  // taken up on resume, since nothing else is posted for it.
  prefs().SetInt(Constants::SOUND_SETTING_KEY, 0);
  Seconds(0.5);
  bus.postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  Seconds(1.5);
  EXPECT_EQ(level()->ambientAS->volume, 0.0f);
  EXPECT_EQ(level()->fireAS->volume, 0.0f);
  bus.postNotification(Constants::LEVEL_PAUSE_NOTIFY, nullptr);
  prefs().SetInt(Constants::SOUND_SETTING_KEY, 1);
  Seconds(0.5);
  bus.postNotification(Constants::LEVEL_RESUME_NOTIFY, nullptr);
  // No frame runs between the resume and these checks, so the volumes must be back by the time the
  // post returns, unlike the switching off above, which is given 1.5 s.
  EXPECT_FLOAT_EQ(level()->ambientAS->volume, 0.7f);
  EXPECT_FLOAT_EQ(level()->fireAS->volume, 0.6f);
  EXPECT_TRUE(level()->fireAS->isPlaying());
}

TEST_F(LevelTest, ShakesStartFromTheRestPositionSoTheyNeverDrift) {
  LoadLevel();
  eng::SceneObject* back = &level()->_backNightRenderer->gameObject();
  eng::Vec3 rest = back->transform().position();
  auto& bus = game::NotificationCenter::getI();
  // Each explosion comes only seven frames after the last. Were the current position taken as the
  // new start, the offsets could add up from round to round; measured from rest they must stay
  // within 0.052 * 1.5 = 0.078.
  for (int i = 0; i < 5; ++i) {
    bus.postNotification(Constants::EXPLOSION_NOTIFY, nullptr);
    Frames(7);
    EXPECT_LE((back->transform().position() - rest).Length(), 0.052f * 1.5f);
  }
  Seconds(0.5);
  // Exact equality, not nearness: the shake must put the stored rest position back, without
  // leftover rounding.
  EXPECT_EQ(back->transform().position(), rest);
  level()->ShakeBackground();
  Frames(3);
  EXPECT_NE(back->transform().position(), rest) << "a press shakes it too";
}

TEST_F(LevelTest, ABossLevelShakesOnExplosionsEvenWithoutANightSkyButNotForPresses) {
  LevelOptions o;
  o.scene = "1-20";
  o.boss = true;
  // Drops the fixture's sky, including its back_night; the single object added below then gives
  // the controller a background to shake with no moon, sun or day layer.
  o.sky = false;
  o.extraObjects = nlohmann::json::array(
      {{{"name", "back_night"}, {"tag", "BackNight"}, {"components", nlohmann::json::array({{{"type", "SpriteRenderer"}}})}}});
  LoadLevel(o);
  eng::SceneObject* back = &level()->_backNightRenderer->gameObject();
  eng::Vec3 rest = back->transform().position();
  level()->ShakeBackground();
  Frames(3);
  // The press is tried first, while nothing else shakes, so an unchanged position can only mean
  // that it was ignored.
  EXPECT_EQ(back->transform().position(), rest);
  game::NotificationCenter::getI().postNotification(Constants::EXPLOSION_NOTIFY, nullptr);
  Frames(3);
  EXPECT_NE(back->transform().position(), rest);
}

TEST_F(LevelTest, ABossLevelStopsItsAmbienceQuicklyWhenTheWinPanelComes) {
  LevelOptions o;
  o.scene = "1-20";
  o.boss = true;
  o.cannon = false;
  o.sky = false;
  LoadLevel(o);
  Seconds(1.1);
  // Called directly, so the test needs no kill and no wait for the win.
  level()->_ShowWinPanel();
  Seconds(0.1);
  // From 0.7 the volume goes to 0.4, 0.1 and then 0: three steps of two frames, so six frames are
  // enough even if none had passed. The usual step of 0.05 would need about 28.
  int frames = 0;
  while (level()->ambientAS->volume > 0 && frames < 100) Frames(1), ++frames;
  EXPECT_LE(frames, 6) << "0.7 in steps of 0.3";
  EXPECT_FLOAT_EQ(level()->speedOfStopAS, 0.3f);
}

}  // namespace
}  // namespace game_testing
