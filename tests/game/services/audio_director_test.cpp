// The audio director on the root: the snapshot table, music changes with their fade, the
// settings re-applied (and not during the break step), the switches and interface sounds.
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/ui/image.h"
#include "game/core/core_fixture.h"

namespace game_testing {
namespace {

using game::InitGame;
using game::MusicType;

// Drives the music, interface sounds and mixer snapshots held by the game's root object, and reads
// the results from the mixer and from a null audio backend that records plays and stops by clip
// name. The fixture starts the game, then swaps in synthetic tunes made by this helper: constant
// samples at 8000 a second, so 20 seconds make 160000 of them. Fades and delays run on frames, so
// the tests step time forward and look just before and just after a change is due.
eng::SoundClipRef Tune(const std::string& name, double seconds = 20) {
  return eng::SoundClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 100), 1, 8000);
}

class Audio : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    gameService->signInResult = platform::SignInResult::Failure;
    StartFromFirstScene();
    root = InitGame::Instance.Get();
    menu = Tune("menu");
    level = Tune("level");
    // Replaces the clips only after the start-up, when the root exists. Distinct names let Plays
    // tell the tunes apart.
    root->musicAudioClips = {{MusicType::MainMenu, menu}, {MusicType::CommonLevel, level}};
    root->uiAudioClips = {{game::UISoundType::ButtonClick, Tune("click", 0.2)}};
    // With both at 1, the volume read during a fade is directly the fraction that remains.
    music().volume = 1;
    root->maxMusicVolume = 1;
  }
  eng::SoundSource& music() { return *root->musicAS; }
  eng::NullAudioBackend& backend() { return *eng::Mixer::Get().nullBackend(); }
  size_t Plays(const std::string& clip) { return backend().RecordsOf(eng::AudioRecord::Kind::Play, clip).size(); }
  const std::string& Snapshot() { return eng::Mixer::Get().activeSnapshot(); }

  InitGame* root = nullptr;
  eng::SoundClipRef menu, level;
};

TEST_F(Audio, TheSnapshotFollowsSoundsMusicAndPause) {
  struct Case {
    bool sounds, music, paused;
    const char* snapshot;
  };
  // All eight combinations of the three flags. With sounds and music both off, pausing makes no
  // difference: both rows give AllOff.
  for (Case c : {Case{true, true, false, "allEnable"}, Case{true, true, true, "allEnablePaused"},
                 Case{true, false, false, "UIOnGameOnMusicOff"}, Case{true, false, true, "UIOnGameOnMusicOffPaused"},
                 Case{false, true, false, "UIOnGameOffMusicOn"}, Case{false, true, true, "UIOnGameOffMusicOnPaused"},
                 Case{false, false, false, "AllOff"}, Case{false, false, true, "AllOff"}}) {
    root->gameSoundsOn = root->uiSoundsOn = c.sounds;
    root->musicOn = c.music;
    root->levelPaused = c.paused;
    root->SetAudioState(false);
    EXPECT_EQ(Snapshot(), c.snapshot) << c.sounds << c.music << c.paused;
    ASSERT_NE(eng::Mixer::Get().FindSnapshot(c.snapshot), nullptr) << "mixer.json has " << c.snapshot;
  }
}

TEST_F(Audio, TheStartAppliesTheStoredSettings) {
  EXPECT_EQ(Snapshot(), "allEnable");
  EXPECT_TRUE(eng::Log::Contains("sound on"));
  EXPECT_FLOAT_EQ(root->maxMusicVolume, 1);
}

TEST_F(Audio, PausingALevelSelectsThePausedMixAndClosingTheMenuTheNormalOne) {
  root->levelPaused = true;
  root->SetAudioState(true);
  EXPECT_EQ(Snapshot(), "allEnablePaused");
  // The paused mix is in place at once, while the way back is a transition. activeSnapshot already
  // names the target while that transition is still running.
  EXPECT_FALSE(eng::Mixer::Get().transitioning());
  root->levelPaused = false;
  root->SetAudioState(false);
  EXPECT_EQ(Snapshot(), "allEnable");
  EXPECT_TRUE(eng::Mixer::Get().transitioning()) << "half a second to come back";
}

TEST_F(Audio, AskingForTheMusicAlreadyPlayingNeitherRestartsNorFadesIt) {
  root->PlayMusic(MusicType::MainMenu, true);
  EXPECT_TRUE(music().isPlaying());
  Frames(3);
  root->PlayMusic(MusicType::MainMenu, false);
  // Sixty frames outlast a fade of fifty, so a wrongly started one would be complete and the
  // volume back at 1. The play count is what would give it away.
  Frames(60);
  EXPECT_EQ(Plays("menu"), 1u);
  EXPECT_FLOAT_EQ(music().volume, 1);
}

TEST_F(Audio, ANewTuneComesAfterFiftyFramesOfFading) {
  root->PlayMusic(MusicType::MainMenu, true);
  root->PlayMusic(MusicType::CommonLevel, false);
  // Each frame takes a fiftieth off: after 25 frames the volume is 1 - 25/50 = 0.5. After 49 the
  // old tune is still set, and the 50th frame swaps the clip and restores the volume.
  Frames(25);
  EXPECT_NEAR(music().volume, 0.5f, 1e-4);
  EXPECT_EQ(music().clip, menu);
  Frames(24);
  EXPECT_EQ(music().clip, menu);
  Frames(1);
  EXPECT_EQ(music().clip, level);
  EXPECT_FLOAT_EQ(music().volume, 1) << "back to full volume for the new tune";
  EXPECT_TRUE(music().isPlaying());
  EXPECT_EQ(root->tempAudioClip, level);
}

TEST_F(Audio, WithMusicOffATuneStillChangesAndTheSettingsThenStopIt) {
  prefs().SetInt("MUSIC_SETTING_KEY", 0);
  root->SetMusicAndSoundFromSettings();
  EXPECT_EQ(Snapshot(), "UIOnGameOnMusicOff");
  // PlayMusic does not look at the music switch, so the source runs while the mix keeps music off.
  // It stops when the settings are next applied.
  root->PlayMusic(MusicType::CommonLevel, true);
  EXPECT_TRUE(music().isPlaying());
  root->SetMusicAndSoundFromSettings();
  EXPECT_FALSE(music().isPlaying());
  EXPECT_FALSE(root->musicOn);
}

TEST_F(Audio, DuringTheBreakStepTheSettingsWaitUntilATenthOfASecondAfterIt) {
  root->PlayMusic(MusicType::MainMenu, true);
  prefs().SetInt("MUSIC_SETTING_KEY", 0);
  // The setting was changed before the step, but applying it inside the step is put off, not lost:
  // the checks below see it take effect later.
  manager().RunBreakStep([&] {
    root->SetMusicAndSoundFromSettings();
    EXPECT_TRUE(root->musicOn) << "ignored while the step runs";
  });
  EXPECT_EQ(Snapshot(), "AllOff");
  // At 60 frames a second, 5 frames are 0.083 s, short of the tenth of a second; the 2 more make
  // 0.117 s, just past it.
  Frames(5);
  EXPECT_TRUE(music().isPlaying());
  Frames(2);
  EXPECT_FALSE(root->musicOn);
  EXPECT_FALSE(music().isPlaying());
  EXPECT_EQ(Snapshot(), "UIOnGameOnMusicOff");
}

TEST_F(Audio, TurningMusicOnDoesNotStartAStoppedTuneWhileValidationMayNotStartIt) {
  root->PlayMusic(MusicType::MainMenu, true);
  root->MusicSwitchHandler();  // off
  EXPECT_FALSE(music().isPlaying());
  root->dontStartMusicWhenValidation = true;
  root->MusicSwitchHandler();  // on
  EXPECT_TRUE(root->musicOn);
  EXPECT_FALSE(music().isPlaying());
  // Lowering the flag starts nothing by itself; the tune comes back when the settings are applied
  // again.
  root->dontStartMusicWhenValidation = false;
  root->SetMusicAndSoundFromSettings();
  EXPECT_TRUE(music().isPlaying());
}

TEST_F(Audio, TheSwitchesStoreTheSettingForTheCloudAndAskForASync) {
  // Raised beforehand so that the check below can see the switch handler lower it.
  root->combineSettingsCloudFlags = true;
  root->MusicSwitchHandler();
  EXPECT_EQ(prefs().GetInt("MUSIC_SETTING_KEY"), 0);
  EXPECT_EQ(manager().deviceDataSaves.Get("MUSIC_SETTING_KEY"), 0);
  // Unlike a plain SetSyncedInt, the switch also stores the dictionary's text straight away.
  EXPECT_NE(prefs().GetString("ICLOUD_SAVES_KEY").find("MUSIC_SETTING_KEY#0$"), std::string::npos);
  EXPECT_FALSE(root->combineSettingsCloudFlags);
  EXPECT_FALSE(prefs().dirty());
  EXPECT_TRUE(eng::Log::Contains("stop sync cloud")) << "a sync was asked for (nobody is signed in)";
  root->SoundSwitchHandler();
  EXPECT_EQ(prefs().GetInt("SOUND_SETTING_KEY"), 0);
  EXPECT_FALSE(root->gameSoundsOn);
  // Music is already off from the first switch, so turning the sounds off leaves nothing on.
  EXPECT_EQ(Snapshot(), "AllOff");
}

TEST_F(Audio, AClickCutsOffThePreviousOne) {
  root->PlayUISound(game::UISoundType::ButtonClick);
  root->PlayUISound(game::UISoundType::ButtonClick);
  EXPECT_EQ(Plays("click"), 2u);
  // One stop for two clicks: the second cuts off the first, and nothing has cut off the second.
  EXPECT_EQ(backend().RecordsOf(eng::AudioRecord::Kind::Stop, "click").size(), 1u);
  root->uiAudioClips.clear();
  root->PlayUISound(game::UISoundType::ButtonClick);
  EXPECT_EQ(Plays("click"), 2u) << "a sound without a clip plays nothing";
}

TEST_F(Audio, MenuMusicAfterAPauseIsReplacedByANewerRequestAndCancelled) {
  root->PlayMusic(MusicType::CommonLevel, true);
  // This request would be due at 1.0 s. The second one, made at 0.5 s, is due at 1.5 s, so at 1.3
  // s the level tune must still be set. The last wait ends at about 2.43 s, past the 1.5 s plus
  // the fifty frames of fading (2.33 s).
  root->PlayMenuMusicAfterPause(1.0f);
  Seconds(0.5);
  root->PlayMenuMusicAfterPause(1.0f);
  Seconds(0.8);
  EXPECT_EQ(music().clip, level) << "the first request was replaced";
  Seconds(0.3 + 50.0 / 60);
  EXPECT_EQ(music().clip, menu);

  root->PlayMenuMusicAfterPause(0.5f);
  root->StopMusicDelay();
  root->PlayMusic(MusicType::CommonLevel, true);
  // Long enough for the cancelled request to have shown itself: 0.5 s of delay and 0.83 s of
  // fading end well before 2 s.
  Seconds(2);
  EXPECT_EQ(music().clip, level);
}

TEST_F(Audio, ALevelStartStopsTheMusicAndAFadeOnItsWay) {
  root->PlayMusic(MusicType::MainMenu, true);
  root->PlayMusic(MusicType::CommonLevel, false);
  // Stops the fade a fifth of the way through, with 40 frames to go. The 1.5 s afterwards are 90
  // frames, so a fade that survived would have set the level tune by then. The volume must also
  // return to 1, or the next tune would start too quiet.
  Frames(10);
  root->StopMusicAndClearClip();
  Seconds(1.5);
  EXPECT_FALSE(music().clip);
  EXPECT_FALSE(music().isPlaying());
  EXPECT_FLOAT_EQ(music().volume, 1);
}

TEST_F(Audio, PreloadingDecodesTheTuneAhead) {
  // A clip loaded from a file is needed here, since one made from samples has nothing left to
  // decode.
  auto file = eng::SoundClip::Load("music/boss");
  root->musicAudioClips.push_back({MusicType::BossLevel, file});
  root->PreloadMusic(MusicType::BossLevel);
  EXPECT_TRUE(file->loaded());
}

TEST_F(Audio, SwitchButtonsShowTheStoredSettings) {
  // Builds the shape the button code looks for: an Image on the button itself and a child named
  // "off", which is shown while the setting is off.
  auto make = [](const std::string& name) {
    auto* button = eng::SceneObject::Create(name);
    button->AddComponent<eng::Image>();
    eng::SceneObject::Create("off", button);
    return button;
  };
  eng::SceneObject* musicButton = make("music");
  eng::SceneObject* soundButton = make("sound");
  prefs().SetInt("MUSIC_SETTING_KEY", 0);
  manager().ValidateMusicSoundButtons(musicButton, soundButton);
  EXPECT_EQ(musicButton->GetComponent<eng::Image>()->color, game::Constants::HALF_ENABLED_COLOR);
  EXPECT_TRUE(musicButton->transform().Find("off")->gameObject().activeSelf());
  EXPECT_EQ(soundButton->GetComponent<eng::Image>()->color, game::Constants::ENABLED_COLOR);
  EXPECT_FALSE(soundButton->transform().Find("off")->gameObject().activeSelf());
}

TEST_F(Audio, PlaySoundPlaysAGivenSourceOnly) {
  auto* source = eng::SceneObject::Create("Boom")->AddComponent<eng::SoundSource>();
  source->clip = Tune("boom", 1);
  manager().PlaySound(source);
  // A null source is passed over, so the count stays at the one play of the real source.
  manager().PlaySound(nullptr);
  EXPECT_EQ(Plays("boom"), 1u);
}

}  // namespace
}  // namespace game_testing
