/*
 * Swallows monsters that touch a trigger. The trigger finds the monster behind the collider and
 * hands it to the mechanism, which plays its clip, reports to the level, counts the monster and
 * tells it that it was caught. Shortly afterwards the mechanism creates the remains and plays its
 * sounds. The remains play their own clip once and then remove themselves.
 */
#include "game/level/mechanism_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(MechanismController, MovieClipBase) {
  using T = MechanismController;
  t.Field("bulkTemplate", &T::bulkTemplate)
      .Field("bulkAS", &T::bulkAS)
      .Field("bulkAudioClips", &T::bulkAudioClips)
      .Field("sawAS", &T::sawAS)
      .Field("exitBonesAS", &T::exitBonesAS);
}

TC_REGISTER_COMPONENT_BASE(MechanismBulkController, MovieClipBase) {}

TC_REGISTER_COMPONENT(MechanismTrigger) { t.Field("mechanismController", &MechanismTrigger::mechanismController); }

namespace {
constexpr const char* kSequence = "onlyOneAnimation";
constexpr float kRemainsFramePeriod = 0.03f;
}  // namespace

void MechanismController::SetUp() {
  if (_set) return;
  _set = true;
  if (!_isBaseInited) InitMovieClipBase(0, false);
  // Read once and kept for all later remains; without a bulkPoint child they appear at the
  // machine's own position.
  eng::Transform* point = transform().Find("bulkPoint");
  _bulkPosition = point ? point->position() : transform().position();
}

void MechanismController::Start() { SetUp(); }

void MechanismController::MonstrInMeahcnism(MonstrController* monster) {
  LevelController* level = LevelController::levelController.Get();
  // One swallow per monster, however many of its colliders fall in, and none for the dying.
  if (!level || !monster || monster->_isDying) return;
  // A monster can fall in before Start has run, and both the clip and the remains' position depend
  // on the set-up.
  SetUp();
  _killAnimationIsPlaying = true;
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip(); clip && baseReady()) {
    // A second monster caught during the clip restarts it from the beginning.
    clip->StopAnimation();
    clip->PlayAnimation(kSequence, ClipCallback(this, &MechanismController::_KillAnimationEnded), true, false, 1,
                        delayBetweenFrames);
  } else {
    // With no clip to play, the end callback never comes, so the flag is lowered here.
    _killAnimationIsPlaying = false;
  }
  Invoke("_Remains", kRemainsDelay, [this] { _Remains(); });
  level->ReportActionCP(&gameObject());
  ++eaten;
  monster->MonstrInMechanism();
}

void MechanismController::_Remains() {
  if (!bulkTemplate.empty()) {
    if (eng::SceneObject* remains = eng::Instantiate(bulkTemplate, _bulkPosition))
      if (auto* bulk = remains->GetComponent<MechanismBulkController>()) bulk->Init();
  }
  if (eng::SoundSource* source = bulkAS.Get(); source && !bulkAudioClips.empty()) {
    source->clip = bulkAudioClips[eng::Rng::Global().RangeInt(0, static_cast<int>(bulkAudioClips.size()), eng::Upper::Exclusive)];
    source->Play();
  }
  if (eng::SoundSource* saw = sawAS.Get()) saw->Play();
  if (eng::SoundSource* bones = exitBonesAS.Get()) bones->Play();
}

void MechanismBulkController::Init() {
  if (!InitMovieClipBase(0, false)) {
    // Without a clip nothing would ever end the remains, so they are removed at once.
    eng::Destroy(&gameObject());
    return;
  }
  eng::Handle<MechanismBulkController> self(this);
  auto gone = [self] {
    if (MechanismBulkController* bulk = self.Get()) bulk->DestroyMovieClip();
  };
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  // The remains go when the clip ends, or immediately if it cannot be played; otherwise they would
  // lie there forever.
  if (!clip || !clip->PlayAnimation(kSequence, gone, false, false, 1, kRemainsFramePeriod)) gone();
}

void MechanismTrigger::OnTriggerEnter(eng::Collider& other) {
  MechanismController* mechanism = mechanismController.Get();
  if (!mechanism) return;
  MonstrController* monster = other.gameObject().GetComponentInParent<MonstrController>();
  if (!monster) {
    // The collider may sit on an object outside the monster's hierarchy, so the body it is
    // attached to is tried next.
    if (eng::RigidBody* body = other.attachedRigidbody()) monster = body->gameObject().GetComponent<MonstrController>();
  }
  if (monster) mechanism->MonstrInMeahcnism(monster);
}

}  // namespace game
