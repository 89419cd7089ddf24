// The root's music and interface sounds, and the mixer snapshot chosen from the player's
// settings and the pause state.
#include "engine/audio/mixer.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"

namespace game {

void MusicAudioClip::Reflect(eng::StructBuilder<MusicAudioClip>& b) {
  b.Field("name", &MusicAudioClip::name).Field("audioClip", &MusicAudioClip::audioClip);
}

void UIAudioClip::Reflect(eng::StructBuilder<UIAudioClip>& b) {
  b.Field("name", &UIAudioClip::name).Field("audioClip", &UIAudioClip::audioClip);
}

namespace {
// The name ties a delayed call to its cancellation: PlayMusic() and StopMusicDelay() drop pending
// menu music by passing the same string.
constexpr const char* kMenuMusicInvoke = "PlayMenuMusicAfterPause";
constexpr const char* kSettingsInvoke = "SetMusicAndSoundFromSettings";

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }
bool SettingOn(std::string_view key) { return Prefs().GetInt(key) == 1; }
}  // namespace

void InitGame::InitAudio() {
  int music = Prefs().GetInt(Constants::MUSIC_SETTING_KEY);
  int sound = Prefs().GetInt(Constants::SOUND_SETTING_KEY);
  eng::Log::Info("music ", music);
  eng::Log::Info("sound ", sound);
  // Remembers the source's volume as the level to return to after a fade. It has to be read while
  // no fade is running, or a half-lowered volume would become the new maximum.
  if (eng::SoundSource* source = musicAS.Get()) maxMusicVolume = source->volume;
  musicOn = music == 1;
  if (sound == 1) eng::Log::Info("sound on");
  uiSoundsOn = gameSoundsOn = sound == 1;
  SetAudioState(true);
}

// Picks the snapshot from gameSoundsOn, musicOn and levelPaused; uiSoundsOn is not consulted. With
// both flags off, the pause state makes no difference.
const eng::MixerSnapshotRef& InitGame::ChooseSnapshot() const {
  bool sounds = gameSoundsOn;
  if (sounds && musicOn) return levelPaused ? allEnablePausedSnapshot : allEnableSnapshot;
  if (sounds) return levelPaused ? UIOnGameOnMusicOffPausedSnapshot : UIOnGameOnMusicOffSnapshot;
  if (musicOn) return levelPaused ? UIOnGameOffMusicOnPausedSnapshot : UIOnGameOffMusicOnSnapshot;
  return AllOffSnapshot;
}

void InitGame::SetAudioState(bool pInstant) {
  ChooseSnapshot().TransitionTo(pInstant ? 0.0f : Constants::AUDIO_TRANSITION_TIME);
}

// Silences the mixer without touching the flags, so the next SetAudioState() brings back the
// snapshot they call for.
void InitGame::PauseAudio() { AllOffSnapshot.TransitionTo(0); }

void InitGame::PlayMusic(MusicType pMusicType, bool pInstant) {
  // Menu music still waiting for its delay would otherwise replace the music requested now.
  CancelInvoke(kMenuMusicInvoke);
  for (const auto& entry : musicAudioClips)
    if (entry.name == pMusicType) {
      tempAudioClip = entry.audioClip;
      break;
    }
  eng::SoundSource* source = musicAS.Get();
  if (!source) return;
  // Asking for the clip that is already playing neither restarts it here nor begins a new fade.
  if (source->clip == tempAudioClip && source->isPlaying()) return;
  if (_musicFade) StopRoutine(_musicFade);
  _musicFade = {};
  if (pInstant) {
    source->clip = tempAudioClip;
    source->Play();
    return;
  }
  _musicFade = StartRoutine(_MusicFade(tempAudioClip));
}

// Lowers the volume by one step per frame and, at silence, restores it, swaps the clip and plays;
// the new music starts at full volume. From volume 1 with steps of 0.02 this takes fifty frames,
// so its length depends on the frame rate. The clip is read from tempAudioClip at the swap, not
// from the parameter.
eng::Routine InitGame::_MusicFade(std::shared_ptr<eng::SoundClip>) {
  for (;;) {
    co_await eng::EndOfFrame();
    // Looked up again each frame, because the source may have gone since the last one; the fade
    // then just ends.
    eng::SoundSource* source = musicAS.Get();
    if (!source) break;
    if (source->volume > 0) {
      source->volume -= Constants::MUSIC_FADE_SPEED;
      // Fifty steps of 0.02 must reach silence, whatever the rounding of the sums.
      if (source->volume < 1e-4f) source->volume = 0;
    }
    // A separate test rather than an else, so the swap comes in the very frame that reaches zero,
    // and at once when the volume was zero from the start.
    if (source->volume <= 0) {
      source->volume = maxMusicVolume;
      source->clip = tempAudioClip;
      source->Play();
      break;
    }
  }
  // Without this, a later PlayMusic() would try to stop a routine that has already finished.
  _musicFade = {};
}

void InitGame::PreloadMusic(MusicType pMusicType) {
  for (const auto& entry : musicAudioClips)
    if (entry.name == pMusicType) {
      if (entry.audioClip) entry.audioClip->Preload();
      return;
    }
}

void InitGame::PlayMenuMusicAfterPause(float pPause) {
  // Cancelling first leaves one pending call, so the pause counts from the latest request.
  CancelInvoke(kMenuMusicInvoke);
  Invoke(kMenuMusicInvoke, pPause, [this] { PlayMusic(MusicType::MainMenu, false); });
}

void InitGame::StopMusicDelay() { CancelInvoke(kMenuMusicInvoke); }

void InitGame::StopMusicAndClearClip() {
  // A fade on its way would start the old music again behind the loading screen.
  if (_musicFade) StopRoutine(_musicFade);
  _musicFade = {};
  if (eng::SoundSource* source = musicAS.Get()) {
    source->Stop();
    // A fade stopped halfway leaves the volume lowered; the next music must start from the full
    // level.
    source->volume = maxMusicVolume;
    source->clip = nullptr;
  }
}

void InitGame::PlayUISound(UISoundType pUISoundName) {
  for (const auto& entry : uiAudioClips)
    if (entry.name == pUISoundName) {
      if (eng::SoundSource* source = uiSoundsAS.Get()) {
        source->clip = entry.audioClip;
        source->Play();
      }
      return;
    }
}

void InitGame::SetMusicAndSoundFromSettings() {
  // While an ad is showing, the flags, the source and the snapshot stay untouched, so the settings
  // take effect only at a later call.
  if (GameManager::Instance().gameState == GameState::AD_SHOWING) return;
  gameSoundsOn = uiSoundsOn = SettingOn(Constants::SOUND_SETTING_KEY);
  eng::SoundSource* source = musicAS.Get();
  if (SettingOn(Constants::MUSIC_SETTING_KEY)) {
    musicOn = true;
    // After StopMusicAndClearClip() there is no clip, so switching music on starts nothing until
    // PlayMusic() supplies one.
    if (source && source->clip && !source->isPlaying() && !dontStartMusicWhenValidation) source->Play();
  } else {
    musicOn = false;
    if (source) source->Stop();
  }
  SetAudioState(true);
}

void InitGame::SetMusicAndSoundFromSettingsWithDelay(float delay) {
  Invoke(kSettingsInvoke, delay, [this] { SetMusicAndSoundFromSettings(); });
}

namespace {
// Flips a setting, counting any stored value except 1 as off. The order matters: the new value
// goes to the store first because SetMusicAndSoundFromSettings() reads it back from there, and the
// dictionary's text is stored before Save() so that one save covers both.
void ToggleSetting(InitGame& root, std::string_view key) {
  GameManager& manager = GameManager::Instance();
  manager.SetSyncedInt(key, SettingOn(key) ? 0 : 1);
  manager.StoreSaveDictionary();
  root.SetMusicAndSoundFromSettings();
  Prefs().Save();
  // The next cloud merge keeps this device's settings.
  root.combineSettingsCloudFlags = false;
  manager.SyncOrInitGP();
}
}  // namespace

void InitGame::MusicSwitchHandler() { ToggleSetting(*this, Constants::MUSIC_SETTING_KEY); }

void InitGame::SoundSwitchHandler() { ToggleSetting(*this, Constants::SOUND_SETTING_KEY); }

void GameManager::PlaySound(eng::SoundSource* pAS) {
  if (pAS) pAS->Play();
}

}  // namespace game
