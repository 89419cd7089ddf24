// The level's own sounds (ambience, fire loop, win jingle, pre-boss music), each faded out by a
// small routine and brought back at the volume the scene gave it; and the shakes of the night
// background when something heavy happens.
#include "engine/audio/sound_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/time/tween.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/level/level_controller.h"
#include "game/level/level_ui_controller.h"

namespace game {

namespace {
constexpr float kAmbientAndMusicDelay = 1;
// With the default speedOfStopAS of 0.05, a source at volume 1 needs 20 of these steps, so it
// falls silent after about 0.6 s.
constexpr float kFadeStepSeconds = 0.03f;
constexpr float kVolumeCrumb = 1e-4f;
constexpr float kBossAmbientStopStep = 0.3f;
constexpr eng::Vec3 kBackShake{0.052f, 0.052f, 0};
constexpr float kBackShakeSeconds = 0.4f;
}  // namespace

void LevelController::PlayMusicAmbientInvoke() {
  Invoke("PlayAmbientAndMusic", kAmbientAndMusicDelay, [this] { PlayAmbientAndMusic(); });
}

void LevelController::PlayAmbientAndMusic() {
  eng::SoundClipRef clip;
  switch (ambientType) {
    case AmbientType::NIGHT_1: clip = night_1_ambient_clip; break;
    case AmbientType::NIGHT_2: clip = night_2_ambient_clip; break;
    case AmbientType::WIND: clip = wind_ambient_clip; break;
    case AmbientType::RAIN: clip = rain_ambient_clip; break;
    case AmbientType::VOLCANO: clip = volcano_ambient_clip; break;
  }
  // The clip goes in before PlayAmbientAS below, which only sets the volume and plays whatever the
  // source holds.
  if (eng::SoundSource* s = ambientAS.Get()) s->clip = clip;
  if (ambientType == AmbientType::RAIN) {
    // The scene's first root object tagged "Rain", even a hidden one.
    for (const auto& o : eng::Engine::Get().world().objects()) {
      if (o->IsDestroyed() || o->parent() || o->scene() != gameObject().scene() || !o->CompareTag("Rain")) continue;
      o->SetActive(true);
      o->SendMessage("InitRain");
      break;
    }
  }
  PlayAmbientAS();

  if (eng::SceneObject* torch = eng::FindWithTag("Torch")) torch->SendMessage("PlayInfiniteSound");

  GameManager& manager = GameManager::Instance();
  InitGame* root = InitGame::Instance.Get();
  if (bossLevel) {
    // No boss track starts here: it is only preloaded, and the current music is stopped. When
    // bossLevelWasReseted is set both steps are skipped, so music that is already playing carries
    // on.
    if (root && !manager.bossLevelWasReseted) {
      root->PreloadMusic(MusicType::BossLevel);
      if (eng::SoundSource* music = root->musicAS.Get()) music->Stop();
    }
    manager.gameState = GameState::BOSS_LEVEL;
  } else {
    if (root) root->PlayMusic(MusicType::CommonLevel, true);
    manager.gameState = GameState::LEVEL;
  }
}

// The handle is read again after each wait, so a source destroyed in mid-fade simply ends the
// routine. speedOfStopAS is also read on each step, so changing it alters fades already under way.
// The volume stays at 0 afterwards; _PlaySource has to restore it.
eng::Routine LevelController::_FadeOutSource(eng::Handle<eng::SoundSource> source) {
  for (;;) {
    eng::SoundSource* s = source.Get();
    if (!s) co_return;
    if (s->volume > 0) {
      // Steps that should land on 0 must not leave a rounding crumb for one more step.
      float v = s->volume - speedOfStopAS;
      s->volume = v > kVolumeCrumb ? v : 0.0f;
      co_await eng::Seconds(kFadeStepSeconds);
    } else {
      s->Stop();
      co_return;
    }
  }
}

void LevelController::_PlaySource(eng::Handle<eng::SoundSource>& source, eng::RoutineHandle& fade, float volume) {
  // The old fade must stop first, or it would keep lowering the volume set below and then stop the
  // source again.
  if (fade) StopRoutine(fade);
  fade = {};
  if (eng::SoundSource* s = source.Get()) {
    s->volume = volume;
    s->Play();
  }
}

// Replacing the running fade keeps two routines from lowering the same source at double speed. An
// empty source leaves an empty fade handle.
void LevelController::_FadeSource(eng::Handle<eng::SoundSource>& source, eng::RoutineHandle& fade) {
  if (fade) StopRoutine(fade);
  fade = source ? StartRoutine(_FadeOutSource(source)) : eng::RoutineHandle{};
}

// Each source has its own fade handle and remembered volume, so starting or fading one leaves the
// other two alone.
void LevelController::PlayAmbientAS() { _PlaySource(ambientAS, _ambientFade, oldAmbientAsVolume); }
void LevelController::PlayFireAS() { _PlaySource(fireAS, _fireFade, oldFireAsVolume); }
void LevelController::PlayLevelAS() { _PlaySource(levelControllerAS, _levelFade, oldLevelAsVolume); }
void LevelController::StopAmbientAs() { _FadeSource(ambientAS, _ambientFade); }
void LevelController::StopFireAs() { _FadeSource(fireAS, _fireFade); }
void LevelController::StopLevelAs() { _FadeSource(levelControllerAS, _levelFade); }

void LevelController::StopAmbient() {
  // Ordinary levels have faded it already, at sunrise or at the skip.
  if (!bossLevel) return;
  // The step is shared by all three fades, so this speeds up the fire and jingle fades too. From
  // volume 1 the ambience goes 0.7, 0.4, 0.1, 0, about 0.12 s in all.
  speedOfStopAS = kBossAmbientStopStep;
  StopAmbientAs();
}

void LevelController::SetLevelHasFire() {
  // Repeated calls must not restart the loop. The flag stays set, and CheckSoundsFireAndAmbient
  // uses it to decide whether the fire sound comes back.
  if (_levelHasFire) return;
  _levelHasFire = true;
  PlayFireAS();
}

void LevelController::CheckSoundsFireAndAmbient() {
  // Only the value 1 counts as sound on; with any other value both loops fade out instead of being
  // cut.
  if (eng::Engine::Get().prefs().GetInt(Constants::SOUND_SETTING_KEY) != 1) {
    StopAmbientAs();
    StopFireAs();
    return;
  }
  PlayAmbientAS();
  if (_levelHasFire) PlayFireAS();
}

// oldBackPosition must already hold the layer's resting place, because the layer is moved there
// outright before it shakes.
void LevelController::_ShakeNightBack() {
  eng::SpriteRenderer* back = _backNightRenderer.Get();
  if (!back) return;
  // Always from the rest position, so that shakes one after another do not drift.
  eng::SceneObject* obj = &back->gameObject();
  obj->transform().SetPosition(oldBackPosition);
  eng::TweenOptions o;
  o.time = kBackShakeSeconds;
  eng::TweenService().ShakePosition(obj, kBackShake, o);
}

void LevelController::ShakeBackground() {
  // Boss levels and levels without a night sky layer get no shake here. ShakeSky differs only in
  // boss levels, where it shakes even without that layer; both move the same night background.
  if (bossLevel || !_skyNightRenderer) return;
  _ShakeNightBack();
}

void LevelController::ShakeSky() {
  if (bossLevel || _skyNightRenderer) _ShakeNightBack();
}

void LevelController::ShakeHealthBar() {
  if (LevelUIController* hud = _levelUIController.Get()) hud->ShakeHealthBar();
}

void LevelController::_ExplosionOfBomb(Sender) {
  if (!levelController) return;
  ShakeSky();
}

void LevelController::UpdateLifeOfBoss(Sender) {
  if (!levelController) return;
  if (LevelUIController* hud = _levelUIController.Get()) hud->UpdateLivesofBoss();
}

void LevelController::_DisappearRain() {
  // Acts on the object handed over through SetRainObject, not on the tag search made in
  // PlayAmbientAndMusic; with none set, nothing happens.
  if (eng::SceneObject* rain = _rainObject.Get()) rain->SendMessage("DisappearRain");
}

}  // namespace game
