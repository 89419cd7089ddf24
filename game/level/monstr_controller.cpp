/*
 * Runs a monster from set-up to removal. Init makes its blood and body pieces ahead of time, and
 * MakeLive starts three repeating checks that scare it, play idle clips, turn its picture upright
 * or blow it up after a fall. Explode, KillWithSharp and MonstrInMechanism each test _isDying
 * first, so the first of them to come decides the death. Explode and KillWithSharp meet in
 * _DeathAfterRandomDelay, which brings out the blood and pieces, while MonstrInMechanism removes
 * the monster directly. Update removes whatever falls below yForDie, even a monster that is
 * already dying.
 */
#include "game/level/monstr_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/tween.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/level/blood_controller.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MonstrController, MovieClipBase) {
  t.Field("yForDie", &MonstrController::yForDie)
      .Field("freqCheckingBomb", &MonstrController::freqCheckingBomb)
      .Field("radiusBombTrigger", &MonstrController::radiusBombTrigger)
      .Field("delayBeforeSharpKill", &MonstrController::delayBeforeSharpKill)
      .Field("delayBeforeBlood", &MonstrController::delayBeforeBlood)
      .Field("bloodTemplates", &MonstrController::bloodTemplates)
      .Field("deathSounds2", &MonstrController::deathSounds2)
      .Field("scareSound", &MonstrController::scareSound)
      .Field("actionClips", &MonstrController::actionClips)
      .Field("actionNames", &MonstrController::actionNames)
      .Field("actionMonsterAS", &MonstrController::actionMonsterAS)
      .Field("canScream", &MonstrController::canScream)
      .Field("canIdleSound", &MonstrController::canIdleSound)
      .Field("canDeathSound", &MonstrController::canDeathSound)
      .Field("canAnimateWhenNotSleeping", &MonstrController::canAnimateWhenNotSleeping)
      .Field("pieces", &MonstrController::pieces)
      .Field("_idleAnimations", &MonstrController::_idleAnimations)
      .Method("Init", &MonstrController::Init)
      .Method("MakeLive", &MonstrController::MakeLive)
      .Method("Scare", &MonstrController::Scare)
      .Method("KillWithSharp", &MonstrController::KillWithSharp)
      .Method("MonstrInMechanism", &MonstrController::MonstrInMechanism);
}

namespace {

// Timers are started and cancelled by name, so the Invoke and the CancelInvoke of one timer must
// share the same constant.
constexpr const char* kCheckBombCall = "_CheckBomb";
constexpr const char* kIdleCall = "_PlayIdle";
constexpr const char* kRestCheckCall = "CheckMonsterRoutines";
constexpr const char* kDestroyCall = "DestroyMovieClip";

// The upper bound is exclusive, so a list of 3 gives index 0, 1 or 2. The list must not be empty,
// which callers test first. The result refers into the list itself and holds only while the list
// is unchanged.
template <class T>
const T& Pick(const std::vector<T>& list) {
  return list[eng::Rng::Global().RangeInt(0, static_cast<int>(list.size()), eng::Upper::Exclusive)];
}

// An angle in [0, 360).
float Wrap360(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 here and the next line makes it 270; 450
  // becomes 90.
  float w = std::fmod(degrees, 360.0f);
  return w < 0 ? w + 360.0f : w;
}

// The picture stands upright when its own turn undoes the body's: (| |a| - |360 - w| |) mod 360
// is 0. A hair's breadth either side of a whole turn counts, so float sums do not start a turn
// of a millionth of a degree.
bool PictureUpright(float a, float w) {
  // With the body at w = 90, a picture at a = 270 gives |270 - 270| = 0 and is upright, while a =
  // 0 gives 270 and is not. With both at 0 the result is 360, which the outer fmod brings back to
  // 0.
  float d = std::fmod(std::fabs(std::fabs(a) - std::fabs(360.0f - w)), 360.0f);
  constexpr float kEpsilon = 1e-3f;
  // The second test catches sums just short of a whole turn: d = 359.9995 leaves 0.0005 and still
  // counts as upright.
  return d < kEpsilon || 360.0f - d < kEpsilon;
}

// Looked up by its registered name, so no header of that type is needed here; the caller tests the
// result for null.
const eng::TypeInfo* DamagingObjectType() { return eng::TypeRegistry::Get().Find("DamagingObject"); }

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------

void MonstrController::Start() {
  // A monster box set it up and brings it to life itself; one killed before its first frame
  // stays dead.
  if (inited || _isDying) return;
  // Init must run before MakeLive, because it draws the period that MakeLive hands to the danger
  // check.
  Init();
  MakeLive();
}

void MonstrController::Init() {
  if (inited) return;
  inited = true;
  // After the level's reset the first monster takes order -30000, the next -29900 and so on, in
  // the order in which their Init runs. The step leaves each clip a band of its own.
  InitMovieClipBase(order, true);
  order += kOrderStep;

  auto& rng = eng::Rng::Global();
  // With the default 0.4 the period falls between 0.5 and 0.9 seconds, so monsters that start
  // together do not keep checking in step.
  randomDeltaTimeForCheckBomb = freqCheckingBomb + rng.Range(0.1f, 0.5f);

  if (!bloodTemplates.empty()) {
    // The blood is created now, away from the level, and switched off below, so that the death
    // only has to move it and show it.
    if (eng::SceneObject* blood = eng::Instantiate(Pick(bloodTemplates), kBloodParking)) {
      auto* controller = blood->GetComponent<BloodController>();
      if (controller) {
        controller->InitBlood();
        bloodController = eng::Handle<BloodController>(controller);
      } else {
        eng::Log::Error("monster \"", name(), "\": its blood template has no BloodController");
      }
      blood->SetActive(false);
      // Without a controller no handle is kept, so OnDestroy could not find this object later; it
      // has to go here.
      if (!controller) eng::Destroy(blood);
    }
  }

  const int templates = static_cast<int>(pieces.size());
  int n = templates;
  if (templates >= 4) {
    // Six templates give 3, 4 or 5 pieces, and four always give 3. Exactly three are all used, and
    // fewer log an error and go on with what there is. Pieces come from the front of the list, so
    // the order of the templates decides which can appear.
    n = rng.RangeInt(3, templates - 1, eng::Upper::Inclusive);
  } else if (templates < 3) {
    eng::Log::Error("monster \"", name(), "\" has ", templates, " body piece templates; it needs at least 3");
  }
  piecesControllers.clear();
  for (int k = 0; k < n; ++k) {
    float turn = static_cast<float>(rng.RangeInt(0, 359, eng::Upper::Inclusive));
    eng::SceneObject* object = eng::Instantiate(pieces[k], kPiecesParking, nullptr, turn);
    if (!object) continue;
    auto* piece = object->GetComponent<PieceController>();
    if (!piece) {
      eng::Log::Error("monster \"", name(), "\": body piece template \"", pieces[k].path, "\" has no PieceController");
      eng::Destroy(object);
      // A template that fails is skipped without a replacement, so piecesControllers can end up
      // shorter than n.
      continue;
    }
    piece->InitPiece();
    // The push is drawn here and applied in _ReleasePieces. Its vertical part is at least 6, so
    // pieces are thrown upward, while the sideways part may go either way.
    piece->preBakedVectorOfForce = {rng.Range(-6.0f, 6.0f), rng.Range(6.0f, 7.0f)};
    piece->prebakedTorque = rng.Range(-0.2f, 0.2f);
    piece->prebakedDeltaPosition = {rng.Range(-0.1f, 0.1f), rng.Range(-0.1f, 0.1f), 0};
    object->SetActive(false);
    piecesControllers.emplace_back(piece);
  }
}

void MonstrController::MakeLive() {
  auto& rng = eng::Rng::Global();
  // Cancelling first lets a second call restart the three timers instead of running two of each.
  CancelInvoke(kCheckBombCall);
  CancelInvoke(kIdleCall);
  CancelInvoke(kRestCheckCall);
  InvokeRepeating(kCheckBombCall, randomDeltaTimeForCheckBomb, randomDeltaTimeForCheckBomb, [this] { _CheckBomb(); });
  // The first delay and the period are drawn apart for each monster, so a group does not idle in
  // unison.
  float idleFirst = rng.Range(2.0f, 5.0f);
  float idlePeriod = rng.Range(2.0f, 4.0f);
  InvokeRepeating(kIdleCall, idleFirst, idlePeriod, [this] { _PlayIdle(); });
  float restFirst = rng.Range(1.0f, 2.05f);
  float restPeriod = rng.Range(1.0f, 2.05f);
  InvokeRepeating(kRestCheckCall, restFirst, restPeriod, [this] { CheckMonsterRoutines(); });
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->SetConcreteFrame(kRestSequence, 0);
}

// ---- Alive -------------------------------------------------------------------------------------

void MonstrController::_CheckBomb() {
  if (_isDying || _isScare) return;
  eng::Vec2 here = transform().position().xy();
  for (eng::Collider* c : eng::Physics::OverlapCircle(here, radiusBombTrigger)) {
    eng::SceneObject& other = c->gameObject();
    eng::RigidBody* body = c->attachedRigidbody();
    // A collider with no body counts as still, so a fixed sharp object never scares the monster
    // however near it is.
    bool moving = body && body->velocity().Length() > kDangerSpeed;
    if (other.CompareTag("Sharp") && moving) {
      Scare();
      return;
    }
    if (other.CompareTag("CannonBall")) {
      auto* bomb = other.GetComponent<CannonBallController>();
      // A lit bomb scares even when it lies still; an unlit one must move faster than
      // kDangerSpeed. An object with this tag but no controller can scare only by moving.
      if ((bomb && bomb->IsIgnited()) || moving) {
        Scare();
        return;
      }
    }
  }
}

void MonstrController::Scare() {
  if (_isDying || _isScare) return;
  // The flag goes up before the clip is asked to play, and _ScareEnded takes it down at the end.
  // While it is up, the danger check, new idles and new upright turns hold off.
  _isScare = true;
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip || !clip->PlayAnimation(kScareSequence, ClipCallback(this, &MonstrController::_ScareEnded), true, false, 1,
                                    delayBetweenFrames))
    _isScare = false;  // a clip without the scare never stays scared
  if (canScream) _Say(scareSound);
}

void MonstrController::_PlayIdle() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (_isDying || _isScare || !clip || clip->isPlaying()) return;
  eng::RigidBody* body = _rigidBody.Get();
  // A monster with no body counts as resting and may idle.
  if (!canAnimateWhenNotSleeping && body && body->IsAwake()) return;
  auto& rng = eng::Rng::Global();
  if (rng.RangeInt(0, 2, eng::Upper::Exclusive) == 0) return;  // even odds of keeping still this time
  if (_idleAnimations.empty()) return;
  const VoAnim& anim = Pick(_idleAnimations);

  if (eng::SoundSource* voice = actionMonsterAS.Get()) {
    // The place of the animation's name in actionNames is the index of its voice in actionClips. A
    // name that is not listed, or has no clip at its index, leaves the sound empty, which also
    // clears the voice of the previous idle so that it is not played with this one.
    eng::SoundClipRef sound;
    auto it = std::find(actionNames.begin(), actionNames.end(), anim.name);
    size_t index = static_cast<size_t>(it - actionNames.begin());
    if (it != actionNames.end() && index < actionClips.size()) sound = actionClips[index];
    voice->clip = sound;
  }
  // A count below one would loop the animation for ever.
  clip->PlayAnimation(anim.name, nullptr, true, false, std::max(1, anim.times), delayBetweenFrames, 0, nullptr, 0, nullptr,
                      ClipCallback(this, &MonstrController::PlayActionSound));
}

// Passed to the idle animation as a callback, so the sound chosen in _PlayIdle starts when the
// clip calls for it and not when the idle is picked.
void MonstrController::PlayActionSound() {
  eng::SoundSource* voice = actionMonsterAS.Get();
  if (voice && voice->clip && canIdleSound) voice->Play();
}

void MonstrController::CheckMonsterRoutines() {
  if (_isDying) return;
  // This height lies above the default yForDie, so a falling monster normally dies with blood
  // here. One that falls past both heights between two checks is taken by Update instead, without
  // blood.
  if (transform().position().y < kFallOutHeight) {
    Explode(nullptr);
    return;
  }
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  eng::RigidBody* body = _rigidBody.Get();
  eng::SceneObject* picture = GetMainChild();
  // The turn waits until the body sleeps, because its target is worked out once from the angle at
  // which the body lies.
  if (_isScare || (clip && clip->isPlaying()) || isRotating || (body && body->IsAwake()) || !picture) return;

  float a = picture->transform().localRotation();
  float w = Wrap360(transform().rotation());
  if (PictureUpright(a, w)) return;

  // Only the picture turns; the body keeps lying as it lies.
  isRotating = true;
  eng::TweenOptions options;
  options.name = kRotationTween;
  options.time = kRotationTime;
  options.local = true;
  // The tween may finish after the monster is destroyed, so the callback holds a handle and not a
  // bare pointer.
  eng::Handle<MonstrController> self(this);
  options.onComplete = [self] {
    if (MonstrController* m = self.Get()) m->isRotating = false;
  };
  // The target is a local angle: with the body at 90 the picture turns to 270, and the two add up
  // to a whole turn.
  eng::TweenService().RotateTo(picture, 360.0f - w, std::move(options));
}

void MonstrController::Update() {
  if (_gone) return;
  if (transform().position().y < yForDie) {
    // Lost below the level: counted (once) and gone.
    _gone = true;
    // If a bloody death was already posted, this posts nothing more and the monster is just
    // removed.
    _PostDeath();
    DestroyMovieClip();
    return;
  }
  if (isRotating) {
    eng::RigidBody* body = _rigidBody.Get();
    // Once the body moves, the target angle no longer fits. The turn is dropped, and the rest
    // check starts a new one when the body sleeps again.
    if (body && body->IsAwake()) _StopTurning();
  }
}

// ---- Deaths ------------------------------------------------------------------------------------

void MonstrController::_StopTurning() {
  if (eng::SceneObject* picture = GetMainChild()) eng::TweenService().StopByName(picture, kRotationTween);
  // Cleared by hand, so that it does not depend on the stopped tween running its onComplete.
  isRotating = false;
}

void MonstrController::_BeginDying() {
  _isScare = false;
  _isDying = true;
  // Only the idle timer is cancelled. The danger and rest checks may go on running, as both return
  // at once when _isDying is set.
  CancelInvoke(kIdleCall);
  _StopTurning();
}

void MonstrController::_RemoveBody() {
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) eng::Destroy(body);
  // The cached handle is emptied too, so that Update and the checks see no body from here on.
  _rigidBody.Reset();
}

void MonstrController::Explode(eng::SceneObject*) {
  if (_isDying) return;
  _BeginDying();
  // The joints go before the body they are tied to. Body and collider leave at once, so the
  // monster hangs in place until the death plays 0.05 to 0.1 seconds later.
  DestroyJointsReferences();
  _RemoveBody();
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);
  Invoke("_DeathAfterRandomDelay", eng::Rng::Global().Range(0.05f, 0.1f), [this] { _DeathAfterRandomDelay(); });
}

void MonstrController::KillWithSharp() {
  if (_isDying) return;
  _BeginDying();
  // The body is kept during both delays so that the monster can sink; with the defaults the blood
  // comes 0.07 + 0.05 = 0.12 seconds after the hit. A delay of zero or less runs the next step
  // within the same call.
  if (delayBeforeSharpKill <= 0) _SharpKillSink();
  else Invoke("_SharpKillSink", delayBeforeSharpKill, [this] { _SharpKillSink(); });
}

void MonstrController::_SharpKillSink() {
  // A trigger no longer rests on the sharp object: the monster sinks onto it.
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->isTrigger = true;
  if (delayBeforeBlood <= 0) _SharpKillBlood();
  else Invoke("_SharpKillBlood", delayBeforeBlood, [this] { _SharpKillBlood(); });
}

void MonstrController::_SharpKillBlood() {
  DestroyJointsReferences();
  // Removing the body stops the sinking. The collider stays, because _BloodySharpObjects reads its
  // radius.
  _RemoveBody();
  _DeathAfterRandomDelay();
  _BloodySharpObjects();
}

void MonstrController::_BloodySharpObjects() {
  const eng::TypeInfo* damaging = DamagingObjectType();
  auto* circle = GetComponent<eng::CircleCollider>();
  if (!damaging || !circle) return;
  // A radius of 0.5 at scale 1 reaches 0.55, just past the monster's edge. fabs keeps the reach
  // positive for a mirrored monster, whose x scale is negative.
  float reach = kSharpReach * circle->radius * std::fabs(transform().lossyScale().x);
  for (eng::Collider* c : eng::Physics::OverlapCircle(transform().position().xy(), reach)) {
    if (!c->gameObject().CompareTag("Sharp")) continue;
    // The damaging actor is found by its registered type, so derived types match as well; the
    // search ends at the first match on the object.
    for (BaseActor* actor : c->gameObject().GetComponents<BaseActor>())
      if (actor->typeInfo() && actor->typeInfo()->IsA(*damaging)) {
        actor->Explode(&gameObject());
        break;
      }
  }
}

void MonstrController::MonstrInMechanism() {
  if (_isDying) return;
  _isScare = false;
  _isDying = true;
  // Posted before the monster is taken apart, so listeners receive an object that still has its
  // joints and body.
  _PostDeath();
  _StopTurning();
  CancelInvoke(kIdleCall);
  DestroyJointsReferences();
  _RemoveBody();
  if (eng::Collider* collider = GetComponent<eng::Collider>()) collider->SetEnabled(false);
  _gone = true;
  DestroyMovieClip();
}

void MonstrController::_DeathAfterRandomDelay() {
  // Update may have removed the monster during the delay that led here.
  if (_gone) return;
  // The death plays once and stays on its last frame; the monster goes 5 seconds after it ends.
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  auto destroyLater = [self = eng::Handle<MonstrController>(this)] {
    if (MonstrController* m = self.Get()) m->Invoke(kDestroyCall, kRemoveAfterDeath, [m] { m->DestroyMovieClip(); });
  };
  // When the death animation cannot play, its end callback would not come, so the removal is
  // scheduled directly.
  if (!clip || !clip->PlayAnimation(kDeathSequence, destroyLater, false, false, 1, delayBetweenFrames)) destroyLater();

  if (BloodController* blood = bloodController.Get()) {
    // From here the blood is no longer the monster's to clean up: OnDestroy leaves it alone, and
    // the splash may outlast the monster.
    _bloodUsed = true;
    blood->transform().SetPosition(transform().position());
    blood->gameObject().SetActive(true);
    blood->Splash();
  }
  // This sets the world angle, so the death plays upright however the body lay.
  if (eng::SceneObject* picture = GetMainChild()) picture->transform().SetRotation(0);
  _piecesUsed = true;
  StartRoutine(_ReleasePieces());

  if (!deathSounds2.empty() && canDeathSound) _Say(Pick(deathSounds2));
  _PostDeath();
}

eng::Routine MonstrController::_ReleasePieces() {
  auto& rng = eng::Rng::Global();
  // The loop is suspended between frames, so it walks its own copy of the list and a change to the
  // member cannot upset it.
  std::vector<eng::Handle<PieceController>> list = piecesControllers;
  for (const auto& handle : list) {
    if (PieceController* piece = handle.Get()) {
      eng::Transform& t = piece->transform();
      t.SetRotation(static_cast<float>(rng.RangeInt(0, 359, eng::Upper::Inclusive)));
      t.SetPosition(transform().position() + piece->prebakedDeltaPosition);
      piece->gameObject().SetActive(true);
      piece->LivePiece();
      piece->ApplyImpulse(piece->preBakedVectorOfForce, piece->prebakedTorque);
    }
    // One list entry is handled per frame, so five pieces come out over five frames and their cost
    // is spread.
    co_await eng::NextFrame();
  }
}

void MonstrController::_Say(const eng::SoundClipRef& clip) {
  eng::SoundSource* voice = actionMonsterAS.Get();
  // An empty clip leaves the voice as it is; otherwise the new sound replaces the one the voice
  // held.
  if (!voice || !clip) return;
  voice->clip = clip;
  voice->Play();
}

void MonstrController::_PostDeath() {
  if (_deathPosted) return;
  // Set before posting, so a listener whose reaction leads back here does not post a second time.
  _deathPosted = true;
  NotificationCenter::getI().postNotification(Constants::MONSTER_DEAD_NOTIFY, &gameObject());
}

// A death through _DeathAfterRandomDelay sets both flags, and its blood and pieces are left in the
// level. A monster removed without reaching that step still owns its parked objects, and they are
// destroyed here.
void MonstrController::OnDestroy() {
  // The parked blood and pieces of a monster that went without them would stay hidden in the
  // level for good.
  if (!_bloodUsed)
    if (BloodController* blood = bloodController.Get()) eng::Destroy(&blood->gameObject());
  if (!_piecesUsed)
    for (const auto& handle : piecesControllers)
      if (PieceController* piece = handle.Get()) eng::Destroy(&piece->gameObject());
}

}  // namespace game
