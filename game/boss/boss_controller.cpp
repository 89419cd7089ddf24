/*
 * Runs one boss body: it plays clips when its owner asks, and reports back when they end or when
 * something hits it. An idle or recovery ends in a call to the owner, which plans the next step; a
 * hit goes to the owner's BossGetsHit, which answers with PlayDamageAnimation or KillBoss. Where a
 * clip cannot play, its follow-up is called directly, so the fight does not stall. InitBoss has to
 * come first, since it prepares the cloud point and the blood that later calls use.
 */
#include "game/boss/boss_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/boss/boss_level_controller.h"
#include "game/level/blood_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/level_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BossController, MovieClipBase) {
  t.Field("idleAnimations", &BossController::idleAnimations)
      .Field("soundsIdleAnimations", &BossController::soundsIdleAnimations)
      .Field("recoveryAnimation", &BossController::recoveryAnimation)
      .Field("hitAnimation", &BossController::hitAnimation)
      .Field("deadAnimation", &BossController::deadAnimation)
      .Field("bloodTemplates", &BossController::bloodTemplates)
      .Field("deathSounds", &BossController::deathSounds)
      .Field("hitClips", &BossController::hitClips)
      .Field("pieces", &BossController::pieces)
      .Field("piecesForExplosion", &BossController::piecesForExplosion)
      .Field("recoveryClip", &BossController::recoveryClip)
      .Field("animationWhenHasVelocity", &BossController::animationWhenHasVelocity)
      .Field("idleFreqFramesAnim", &BossController::idleFreqFramesAnim)
      .Field("recoveryFreqFramesAnim", &BossController::recoveryFreqFramesAnim)
      .Field("frameToJumpIntoCloudAfterDamage", &BossController::frameToJumpIntoCloudAfterDamage)
      .Field("frameToStartRecover", &BossController::frameToStartRecover)
      .Field("frameToStopRecover", &BossController::frameToStopRecover)
      .Field("testAnim", &BossController::testAnim)
      .Field("bossAS", &BossController::bossAS)
      .Method("InitBoss", &BossController::InitBoss)
      .Method("PlayIdle", &BossController::PlayIdle)
      .Method("PlayRecovery", &BossController::PlayRecovery)
      .Method("KillBoss", &BossController::KillBoss)
      .Method("StopAllAnimations", &BossController::StopAllAnimations);
}

namespace {

constexpr const char* kPreviewCall = "PlayIdle";
constexpr float kHitScatter = 0.8f;

eng::SoundClipRef PickSound(const std::vector<eng::SoundClipRef>& list) {
  // An empty list has no index to draw; the null clip it gives is skipped by the owner when it
  // plays sounds.
  if (list.empty()) return nullptr;
  return list[eng::Rng::Global().RangeInt(0, static_cast<int>(list.size()), eng::Upper::Exclusive)];
}

}  // namespace

BossLevelController* BossController::owner() const { return _owner.Get(); }

void BossController::SetOwner(BossLevelController* owner) { _owner = eng::Handle<BossLevelController>(owner); }

void BossController::Start() {
  // Its owner sets it up; a body previewed on its own (no owner) sets itself up.
  if (!_inited) InitBoss();
}

void BossController::InitBoss() {
  // The owner calls this during its own setup and Start may come later; a second run would create
  // a second splash.
  if (_inited) return;
  _inited = true;
  InitMovieClipBase(kBossOrder, true);
  // Taken once, before any preview scaling, so that the preview can put x back to this exact
  // value.
  _oldScale = transform().localScale().x;
  if (eng::Transform* point = transform().Find(kCloudPointName)) _cloudPoint = eng::Handle<eng::SceneObject>(&point->gameObject());
  else eng::Log::Error("boss \"", name(), "\" has no child \"", kCloudPointName, "\"; its clouds come at its centre");

  if (bloodTemplates.empty()) {
    eng::Log::Warn("boss \"", name(), "\" has no blood template; it dies without a splash");
  } else if (eng::SceneObject* object = eng::Instantiate(bloodTemplates[0], kBloodParking)) {
    // At the scene root: the splash outlives the body it came from.
    auto* blood = object->GetComponent<BloodController>();
    if (blood) {
      blood->InitBlood();
      _blood = eng::Handle<BloodController>(blood);
      // Prepared now and hidden; KillBoss then has only to move it, switch it on and splash.
      object->SetActive(false);
    } else {
      eng::Log::Error("boss \"", name(), "\": its blood template \"", bloodTemplates[0].path, "\" has no BloodController");
      eng::Destroy(object);
    }
  }
  if (testAnim) Invoke(kPreviewCall, kPreviewPause, [this] { PlayIdle(); });
}

void BossController::PreloadSounds() {
  auto load = [](const eng::SoundClipRef& clip) {
    if (clip) clip->Preload();
  };
  for (const auto& clip : soundsIdleAnimations) load(clip);
  for (const auto& clip : deathSounds) load(clip);
  for (const auto& clip : hitClips) load(clip);
  load(recoveryClip);
}

eng::Vec3 BossController::GetCloudPosition() const {
  // Read at each call, so the cloud follows a body that has moved since it appeared.
  if (eng::SceneObject* point = _cloudPoint.Get()) return point->transform().position();
  return transform().position();
}

// ---- Idles -------------------------------------------------------------------------------------

void BossController::PlayIdle() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  const int count = static_cast<int>(idleAnimations.size());
  if (count == 0 || !clip) {
    if (!_warnedNoIdles) {
      _warnedNoIdles = true;
      eng::Log::Error("boss \"", name(), "\" has no idle animations; it stands still until it vanishes");
    }
    _EndOfIdle();
    return;
  }
  int n = 0;
  if (testAnim) {
    // The preview goes through the idles in order: with three of them, 0, 1, 2 and then 0 again.
    n = _testPointerIdle % count;
    _testPointerIdle = (n + 1) % count;
    eng::Vec3 s = transform().localScale();
    transform().SetLocalScale({_oldScale * kPreviewScale, s.y * kPreviewScale, s.z});
  } else {
    n = eng::Rng::Global().RangeInt(0, count, eng::Upper::Exclusive);
    eng::RigidBody* body = _rigidBody.Get();
    // Moving means only that the body is not kinematic; its actual speed is not looked at.
    bool moving = body && !body->isKinematic();
    if (animationWhenHasVelocity >= count && !_warnedVelocityIndex) {
      _warnedVelocityIndex = true;
      eng::Log::Error("boss \"", name(), "\": animationWhenHasVelocity ", animationWhenHasVelocity, " is past its ",
                      count, " idle animations; it is not used");
    }
    // The idle for moving bodies may repeat; the check against the last number applies only to the
    // drawn one.
    if (animationWhenHasVelocity >= 0 && animationWhenHasVelocity < count && moving) {
      n = animationWhenHasVelocity;
    } else if (n == oldAnimationNum) {
      // Drawing the last number again takes the next, wrapping round: with three idles, 2 becomes
      // 0. With a single idle, 0 stays 0 and it repeats.
      n = (n + 1) % count;
    }
  }
  oldAnimationNum = n;

  if (!soundsIdleAnimations.empty()) {
    // Sounds pair with idles by index, so with four idles and two sounds, idles 2 and 3 are
    // silent.
    if (n < static_cast<int>(soundsIdleAnimations.size())) {
      eng::SoundSource* voice = bossAS.Get();
      if (voice && soundsIdleAnimations[n]) {
        voice->clip = soundsIdleAnimations[n];
        voice->Play();
      }
    } else if (!_warnedShortSounds) {
      _warnedShortSounds = true;
      eng::Log::Warn("boss \"", name(), "\" has ", soundsIdleAnimations.size(), " idle sounds for ", count,
                     " idle animations; the others are silent");
    }
  }
  const std::string& sequence = idleAnimations[n];
  int times = sequence == kWinkSequence ? 2 : 1;
  if (!clip->PlayAnimation(sequence, ClipCallback(this, &BossController::_EndOfIdle), false, false, times, idleFreqFramesAnim))
    _EndOfIdle();  // the clip said why; the cycle goes on
}

void BossController::_EndOfIdle() {
  // A preview does not report to the owner: it undoes the enlargement and books the next idle
  // itself. A y scale of 2 was made 3 for the clip and returns to 2.
  if (testAnim) {
    eng::Vec3 s = transform().localScale();
    transform().SetLocalScale({_oldScale, s.y / kPreviewScale, s.z});
    Invoke(kPreviewCall, kPreviewPause, [this] { PlayIdle(); });
    return;
  }
  if (BossLevelController* o = owner()) o->EndOfIdleAnimation();
}

// ---- Recovery, hits, death ---------------------------------------------------------------------

void BossController::PlayRecovery() {
  BossLevelController* o = owner();
  if (!o) return;
  o->PlayRecoverSound(recoveryClip);
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // The callbacks hold a handle instead of the pointer, since the owner may be gone by the time
  // the clip reaches their frames.
  eng::Handle<BossLevelController> handle(o);
  ClipAction start = [handle] {
    if (BossLevelController* c = handle.Get()) c->StartLivesRecovering();
  };
  ClipAction stop = [handle] {
    if (BossLevelController* c = handle.Get()) c->StopLivesRecoveringUnlessInCloud();
  };
  ClipAction end = [handle] {
    if (BossLevelController* c = handle.Get()) c->EndOfRecoveryAnimation();
  };
  // Start goes with the first frame slot and stop with the second, by default frames 43 and 240.
  // If the clip cannot play, only the end runs and no lives come back.
  if (!clip || !clip->PlayAnimation(recoveryAnimation, end, false, false, 1, recoveryFreqFramesAnim, frameToStartRecover,
                                    start, frameToStopRecover, stop))
    end();  // a boss without its recovery does not stand there for ever
}

void BossController::Explode(eng::SceneObject*) {
  if (eng::SoundSource* voice = bossAS.Get()) voice->Stop();
  // Both sounds are drawn here because only the owner knows, after taking the lives off, whether
  // this hit wounds or kills.
  eng::SoundClipRef dead = PickSound(deathSounds);
  eng::SoundClipRef wound = PickSound(hitClips);
  if (BossLevelController* o = owner()) o->BossGetsHit(dead, wound);
}

void BossController::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject& object = other.gameObject();
  if (object.CompareTag("CannonBall")) {
    // Should the ball's blast also reach this body, the owner counts one hit, as the first moves
    // it out of the states that accept hits.
    if (auto* bomb = object.GetComponent<CannonBallController>()) bomb->Explode(&gameObject());
    Explode(&object);
  } else if (object.CompareTag("Sharp")) {
    Explode(&object);
  }
}

void BossController::PlayDamageAnimation(ClipAction action) {
  StartRoutine(_ThrowPieces(piecesForExplosion, true));
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // The frame action rides in the clip's second slot, which also runs when it falls on the
  // last frame: a hit exactly frameToJumpIntoCloudAfterDamage frames long still vanishes.
  if (!clip || !clip->PlayAnimation(hitAnimation, nullptr, false, false, 1, delayBetweenFrames, 0, nullptr,
                                    frameToJumpIntoCloudAfterDamage, action)) {
    if (action) action();  // the boss still goes back into its cloud
  }
}

// Takes the body out of physics, starts the death clip, then adds blood and pieces. Two callbacks
// finish the death: one at the win frame, one at the end of the clip.
void BossController::KillBoss() {
  _isDying = true;
  DestroyJointsReferences();
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) eng::Destroy(body);
  _rigidBody.Reset();
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);

  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // Zero frames also covers a missing clip, so the test below does not touch a null pointer.
  int frames = clip ? clip->GetFrameCountOfAnimation(deadAnimation) : 0;
  // Frame 7 in the second slot, so that a death of exactly seven frames reaches it too.
  bool played = frames > 0 && clip->PlayAnimation(deadAnimation, ClipCallback(this, &BossController::_DeathEnded), false,
                                                  false, 1, delayBetweenFrames, 0, nullptr, kDeathFrameForWin,
                                                  ClipCallback(this, &BossController::_DeathReachedWinFrame));
  if (!played) {
    eng::Log::Error("boss \"", name(), "\" cannot play its death \"", deadAnimation, "\"; the level is won without it");
    _DeathReachedWinFrame();
  } else if (frames < kDeathFrameForWin) {
    // Its frame 7 never comes: the win starts when the short death ends instead.
    eng::Log::Error("boss \"", name(), "\": death \"", deadAnimation, "\" has ", frames, " frames, fewer than ",
                    kDeathFrameForWin);
  }

  if (BloodController* blood = _blood.Get()) {
    // Tells OnDestroy to leave the splash alone, as it plays on after the body is gone.
    _bloodUsed = true;
    blood->transform().SetPosition(transform().position());
    blood->gameObject().SetActive(true);
    blood->Splash();
  }
  transform().SetRotation(0);
  StartRoutine(_ThrowPieces(pieces, false));
  // Kept until last, since it destroys the clip, and the blood above is placed by the body's
  // position.
  if (!played) _DeathEnded();
}

void BossController::_DeathReachedWinFrame() {
  // Reached from the win frame and again from the end of the death; the flag lets the level hear
  // of it once.
  if (_winCalled) return;
  _winCalled = true;
  if (LevelController* level = LevelController::levelController.Get())
    level->BigBossDead(transform().position(), kDeathFocusSeconds);
}

void BossController::_DeathEnded() {
  // For a death of five frames this is the first call and starts the win; for one of ten, frame 7
  // already did.
  _DeathReachedWinFrame();
  DestroyMovieClip();
}

void BossController::StopAllAnimations() {
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) {
    clip->StopAnimation();
    // A body hidden halfway through a clip thus shows its rest pose, not a leftover frame, when it
    // is switched on again.
    clip->SetConcreteFrame(AnimationMovieClipController::kRestPoseSequence, 0);
  }
}

// The templates come by value because the routine lives over several frames and needs its own
// copy. Five templates give last = 3 and four pieces; one template gives last = -1 and none.
eng::Routine BossController::_ThrowPieces(std::vector<eng::TemplateRef> templates, bool scatter) {
  auto& rng = eng::Rng::Global();
  // Every template but the last; signed, so that an empty list throws nothing.
  const int last = static_cast<int>(templates.size()) - 2;
  for (int i = 0; i <= last; ++i) {
    eng::Vec3 at = transform().position();
    if (scatter) at += eng::Vec3{rng.Range(-kHitScatter, kHitScatter), rng.Range(-kHitScatter, kHitScatter), 0};
    float turn = static_cast<float>(rng.RangeInt(0, 359, eng::Upper::Inclusive));
    if (eng::SceneObject* object = eng::Instantiate(templates[i], at, nullptr, turn)) {
      if (auto* piece = object->GetComponent<PieceController>()) {
        piece->InitPiece();
        piece->LivePiece();
        eng::Vec2 force{rng.Range(-6.0f, 6.0f), rng.Range(6.0f, 7.0f)};
        piece->ApplyImpulse(force, rng.Range(-0.2f, 0.2f));
      } else {
        eng::Log::Error("boss \"", name(), "\": piece template \"", templates[i].path, "\" has no PieceController");
        eng::Destroy(object);
      }
    }
    co_await eng::NextFrame();
  }
}

void BossController::OnDestroy() {
  // The blood sits at the scene root, so an unused one would stay behind when the body goes.
  if (!_bloodUsed)
    if (BloodController* blood = _blood.Get()) eng::Destroy(&blood->gameObject());
}

}  // namespace game
