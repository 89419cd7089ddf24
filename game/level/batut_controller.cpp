/*
 * Switches a collider between its own bouncy material and a plain one, and answers hits with a
 * sound and a spring clip. Start keeps the bouncy material, goes flat and books SwitchOn; the
 * level-completed notice makes it flat for good. A hit counts only while _canWork is set. A lone
 * trampoline plays its own sound, while one claimed by a BatutPool leaves the sound to the pool,
 * which lets one through per pause.
 */
#include "game/level/batut_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BatutController, MovieClipBase) {
  using T = BatutController;
  t.Field("batutSound", &T::batutSound).Field("isPartOfPool", &T::isPartOfPool).Field("batutPoolController", &T::batutPoolController);
}

TC_REGISTER_COMPONENT(BatutPool) { t.Field("pausebetweenSounds", &BatutPool::pausebetweenSounds); }

namespace {
constexpr const char* kSequence = "onlyOneAnimation";
}

void BatutController::Start() {
  if (!_isBaseInited) InitMovieClipBase(0, false);
  __batutCollider = eng::Handle<eng::BoxCollider>(GetComponent<eng::BoxCollider>());
  // Must come before SwitchOff, which overwrites the collider's material; SwitchOn restores the
  // bounce from this copy.
  if (eng::BoxCollider* c = __batutCollider.Get()) matBatud = c->material;
  SwitchOff();
  Invoke("SwitchOn", kOffAtStart, [this] { SwitchOn(); });
  NotificationCenter::getI().addCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &BatutController::_CantWorkHandler));
  _listening = true;
}

void BatutController::OnDestroy() {
  // Start may never have run, and then there is no callback to take back.
  if (_listening)
    NotificationCenter::getI().removeCallback(Constants::LEVEL_COMPLETED_NOTIFY, Callback::Of(this, &BatutController::_CantWorkHandler));
  _listening = false;
}

void BatutController::_CantWorkHandler(eng::SceneObject*) {
  // A level won within the first second still has SwitchOn waiting, which would bring the bounce
  // back after the win.
  CancelInvoke("SwitchOn");
  SwitchOff();
}

void BatutController::SwitchOff() {
  _canWork = false;
  // Without its material the collider takes the plain one: no bounce.
  if (eng::BoxCollider* c = __batutCollider.Get()) c->material = eng::PhysicsMaterial{matBatud.friction, 0};
}

void BatutController::SwitchOn() {
  _canWork = true;
  if (eng::BoxCollider* c = __batutCollider.Get()) c->material = matBatud;
}

void BatutController::OnCollisionEnter(const eng::Collision&) {
  if (!_canWork) return;
  if (!isPartOfPool) {
    // Each trampoline draws its own delay, so lone ones hit at the same moment sound up to 0.12 s
    // apart.
    float delay = eng::Rng::Global().Range(0.0f, kMaxSoundDelay);
    Invoke("_BatutSound", delay, [this] {
      if (eng::SoundSource* s = batutSound.Get()) s->Play();
    });
  }
  if (BatutPool* pool = batutPoolController.Get()) pool->BatutJump();
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip(); clip && baseReady())
    clip->PlayAnimation(kSequence, nullptr, true, false, 1, delayBetweenFrames);
}

// Claims the direct children that are trampolines and takes the first one's sound source as the
// voice of the whole group.
void BatutPool::Awake() {
  for (eng::Transform* child : transform().children()) {
    auto* batut = child->gameObject().GetComponent<BatutController>();
    if (!batut) continue;
    batut->isPartOfPool = true;
    batut->batutPoolController = eng::Handle<BatutPool>(this);
    if (_batuts.empty()) batutAS = batut->batutSound;
    _batuts.emplace_back(batut);
  }
}

// The first hit sounds and closes the gate for pausebetweenSounds. With 0.1 s, hits at 0, 0.05 and
// 0.12 s give sounds at 0 and 0.12; the middle one is dropped, not put off.
void BatutPool::BatutJump() {
  if (!canSound) return;
  if (eng::SoundSource* s = batutAS.Get()) s->Play();
  canSound = false;
  Invoke("_CanSound", pausebetweenSounds, [this] { canSound = true; });
}

}  // namespace game
