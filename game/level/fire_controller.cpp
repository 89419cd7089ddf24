/*
 * Hurts actors standing in a burning patch on a repeating timer. Start sets up the clip through
 * InitFire and lights it with StartFire, which schedules _CheckFire and fills __collidersInFire
 * with actors already inside. From then on the trigger callbacks keep that list up to date, and
 * _CheckFire reads it at every burn step. The list holds handles, so an actor that goes away shows
 * up as an empty entry.
 */
#include "game/level/fire_controller.h"

#include <algorithm>

#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/reflection.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(FireController, MovieClipBase) {
  t.Field("powerOfFire", &FireController::powerOfFire)
      .Field("freqOfCheckingWhoIsInFire", &FireController::freqOfCheckingWhoIsInFire)
      .Field("firstTriggerRadius", &FireController::firstTriggerRadius)
      .Method("InitFire", &FireController::InitFire)
      .Method("StartFire", &FireController::StartFire);
}

void FireController::Start() {
  // A fire whose InitFire has already succeeded is not set up or lit again here; lighting it is
  // left to the caller of InitFire.
  if (_inited) return;
  InitFire();
  StartFire();
}

void FireController::InitFire() {
  if (!LevelController::levelController) return;
  // The shared counter moves before it is used: after a reset to -30000 the first fire gets
  // -29800, the next -29600.
  order += kOrderStep;
  _inited = true;
  InitMovieClipBase(order, true);
}

void FireController::_FindPlacementHelpers() {
  _staticMask = eng::LayerMask::GetMask({"Static"});
  if (eng::Transform* foot = transform().Find("bottomPoint")) _bottomPoint = &foot->gameObject();
}

void FireController::StartFire() {
  _FindPlacementHelpers();
  if (LevelController* level = LevelController::levelController.Get()) level->SetLevelHasFire();

  float period = freqOfCheckingWhoIsInFire;
  // The first step falls at a random moment within one period, so fires lit together do not all
  // burn at once. With a period of 1 it may come at 0.4 s, then 1.4, 2.4 and so on.
  InvokeRepeating("_CheckFire", eng::Rng::Global().Range(0.0f, period), period, [this] { _CheckFire(); });

  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) {
    if (clip->PlayAnimation("onlyOneAnimation", nullptr, false, true, 1, delayBetweenFrames))
      // Neighbouring fires do not flicker in step.
      clip->ChangeDelayBetweenFrames(eng::Rng::Global().Range(0.029f, 0.031f));
  }

  for (eng::Collider* collider : eng::Physics::OverlapCircle(transform().position().xy(), firstTriggerRadius)) {
    BaseActor* actor = collider->gameObject().GetComponent<BaseActor>();
    if (actor && actor->canCountLives) __collidersInFire.emplace_back(actor);
  }
}

void FireController::AjustFireWithCoords(eng::Vec3 pos) {
  // Placing may come before StartFire, and the ground mask is needed for the casts below.
  if (!_bottomPoint) _FindPlacementHelpers();
  transform().SetPosition(pos);

  // Stand on the ground below.
  if (eng::RaycastHit ground = eng::Physics::CircleCast(pos.xy(), kGroundProbeRadius, {0, -1}, eng::kInfiniteDistance,
                                                        _staticMask)) {
    float footHeight = _bottomPoint ? _bottomPoint->transform().localPosition().y : 0;
    eng::Vec3 p = transform().position();
    // With the foot at local y -0.5, scale 2 and ground at 3, the fire goes to 3 + 1 = 4.
    transform().SetPosition({p.x, ground.point.y - footHeight * transform().localScale().x, p.z});
  }

  // Out of the walls on either side.
  eng::Collider* own = GetComponent<eng::Collider>();
  // A collider 2.8 wide gives a reach of 1. A wall at x 5.6 to the right of a fire at 5 then moves
  // it to 4.6, and the left ray starts from there.
  float reach = own ? own->bounds().size().x / kWallProbeDivisor : 0;
  if (reach <= 0) return;
  eng::Vec3 p = transform().position();
  if (eng::RaycastHit right = eng::Physics::Raycast(p.xy(), {1, 0}, reach, _staticMask)) {
    p.x = right.point.x - reach;
    transform().SetPosition(p);
  }
  if (eng::RaycastHit left = eng::Physics::Raycast(p.xy(), {-1, 0}, reach, _staticMask)) {
    p.x = left.point.x + reach;
    transform().SetPosition(p);
  }
}

void FireController::OnTriggerEnter(eng::Collider& other) {
  BaseActor* actor = other.gameObject().GetComponent<BaseActor>();
  if (!actor) return;
  if (std::find(__collidersInFire.begin(), __collidersInFire.end(), actor) == __collidersInFire.end())
    __collidersInFire.emplace_back(actor);
}

void FireController::OnTriggerExit(eng::Collider& other) {
  BaseActor* actor = other.gameObject().GetComponent<BaseActor>();
  if (!actor) return;
  auto it = std::find(__collidersInFire.begin(), __collidersInFire.end(), actor);
  if (it != __collidersInFire.end()) it->Reset();  // the entry stays, empty
}

void FireController::_CheckFire() {
  // Sweeps out the entries OnTriggerExit emptied and those of actors that are gone.
  std::erase_if(__collidersInFire, [](const eng::Handle<BaseActor>& h) { return !h; });
  // A burn may kill an actor or move others out; the step works on the list as it stood.
  const std::vector<eng::Handle<BaseActor>> burning = __collidersInFire;
  for (const auto& handle : burning)
    if (BaseActor* actor = handle.Get(); actor && actor->canCountLives) actor->DecreaseLive(powerOfFire);
}

}  // namespace game
