/*
 * Builds a barrel's blast, fire and staves ahead of time and sets them off when it dies. Init runs
 * once, from Start or from an earlier Explode, and makes the explosion and the fire at once but
 * the staves one a frame. piecesReady is shared by both phases: its size is the index of the next
 * stave to make, and reaching stavesWanted ends the preparation. Explode makes whatever is still
 * lacking, then a second routine releases the staves one a frame from the barrel's last place.
 */
#include "game/level/barrel_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "game/core/game_manager.h"
#include "game/level/explosion_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/level_controller.h"
#include "game/level/piece_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BarrelController, StaticMovieClip) {
  using T = BarrelController;
  t.Field("radiusExplosion", &T::radiusExplosion)
      .Field("pushPower", &T::pushPower)
      .Field("powerOfFire", &T::powerOfFire)
      .Field("freqOfCheckingWhoIsInFire", &T::freqOfCheckingWhoIsInFire)
      .Field("firstTriggerRadius", &T::firstTriggerRadius)
      .Field("fireTemplate", &T::fireTemplate)
      .Field("explosionTemplate", &T::explosionTemplate)
      .Field("pieces", &T::pieces);
}

void BarrelController::Start() {
  if (!inited) Init();
}

void BarrelController::Init() {
  if (inited) return;
  // Set before the work, so the later call of Start or Explode finds it done and no second set of
  // staves, blast and fire is made.
  inited = true;
  InitStaticMovieClip();

  const int templates = static_cast<int>(pieces.size());
  int count = 0;
  if (templates < kMinStaves) {
    // Too few templates is a content error; the barrel uses what there is.
    eng::Log::Error("barrel \"", name(), "\" has ", templates, " stave templates; it needs at least ", kMinStaves);
    // With no templates at all the count is 0, and both stave loops end without doing anything.
    count = templates;
  } else {
    // 6 up to one less than the templates, both ends included: the last template is never used.
    count = eng::Rng::Global().RangeInt(kMinStaves, std::max(kMinStaves, templates - 1), eng::Upper::Inclusive);
  }
  // Integer division: 7 staves become 3, so a low device can go below kMinStaves.
  if (GameManager::Instance().isLowDevice) count /= 2;
  stavesWanted = count;
  piecesReady.reserve(count);
  StartRoutine(_PrepareStaves());

  if (!explosionTemplate.empty()) {
    if (eng::SceneObject* o = eng::Instantiate(explosionTemplate, kExplosionParking)) {
      if (auto* explosion = o->GetComponent<ExplosionController>()) {
        // The blast gets its radius and push before InitExplosion, so that set-up can already use
        // them; the fire below is set up first and given its values afterwards.
        explosion->explosionRadius = radiusExplosion;
        explosion->pushPower = pushPower;
        explosion->InitExplosion();
        __explosionController = eng::Handle<ExplosionController>(explosion);
      }
      o->SetActive(false);
    }
  }
  if (!fireTemplate.empty()) {
    if (eng::SceneObject* o = eng::Instantiate(fireTemplate, kFireParking)) {
      if (auto* fire = o->GetComponent<FireController>()) {
        fire->InitFire();
        fire->firstTriggerRadius = firstTriggerRadius;
        fire->powerOfFire = powerOfFire;
        fire->freqOfCheckingWhoIsInFire = freqOfCheckingWhoIsInFire;
        __fireController = eng::Handle<FireController>(fire);
      }
      o->SetActive(false);
    }
  }
}

// Makes stave number index hidden and draws its throw now, so that the release only has to apply
// it. The index picks the template too, so a barrel uses its first stavesWanted templates, each
// once.
void BarrelController::_PrepareStave(int index) {
  auto& rng = eng::Rng::Global();
  Stave stave;
  if (eng::SceneObject* o = eng::Instantiate(pieces[index], kExplosionParking)) {
    if (auto* piece = o->GetComponent<PieceController>()) {
      piece->InitPiece();
      stave.piece = eng::Handle<PieceController>(piece);
    }
    o->SetActive(false);
  }
  stave.impulse = {rng.Range(-5.0f, 5.0f), rng.Range(4.0f, 7.0f)};
  // The first draw gives the direction of the spin, the second divides it: 0.6 / 12 gives 0.05,
  // and the size never passes 1 / 5 = 0.2.
  stave.angularImpulse = rng.Range(-1.0f, 1.0f) / rng.Range(5.0f, 15.0f);
  stave.offset = {rng.Range(-0.1f, 0.1f), rng.Range(-0.1f, 0.1f), 0};
  // Added even when the template gave no piece. The loops count entries, so a skipped one would be
  // tried again without end; _SpreadStaves passes over the empty handle.
  piecesReady.push_back(stave);
}

eng::Routine BarrelController::_PrepareStaves() {
  // The size is read again after every frame, so if Explode has filled the list meanwhile the
  // routine just ends.
  while (static_cast<int>(piecesReady.size()) < stavesWanted) {
    _PrepareStave(static_cast<int>(piecesReady.size()));
    co_await eng::NextFrame();
  }
}

void BarrelController::Explode(eng::SceneObject*) {
  LevelController* level = LevelController::levelController.Get();
  if (_isDying || !level) return;
  if (!inited) Init();
  // Set before the level is told and the blast goes off, so a call that comes back here during
  // either returns at once.
  _isDying = true;
  level->ReportDyingCP(&gameObject());
  if (eng::RigidBody* body = GetComponent<eng::RigidBody>()) body->SetIsKinematic(true);
  if (eng::Collider* c = GetComponent<eng::Collider>()) c->SetEnabled(false);

  // Taken once and passed on by value: blast, fire and staves all start from this point.
  const eng::Vec3 at = transform().position();
  if (ExplosionController* explosion = __explosionController.Get()) {
    explosion->transform().SetPosition(at);
    explosion->gameObject().SetActive(true);
    explosion->Blow();
  }
  if (FireController* fire = __fireController.Get()) {
    fire->gameObject().SetActive(true);
    fire->StartFire();
    fire->AjustFireWithCoords(at);
  }
  // A barrel blown up in its first frames finishes its staves first.
  while (static_cast<int>(piecesReady.size()) < stavesWanted) _PrepareStave(static_cast<int>(piecesReady.size()));
  StartRoutine(_SpreadStaves(at));
  // The barrel outlives its blast because _SpreadStaves runs on it and needs a frame for each
  // stave; until then only its picture is hidden and its collider is off.
  eng::Destroy(&gameObject(), kRemoveAfterExplosion);
  if (eng::SceneObject* picture = GetMainChild()) picture->SetActive(false);
}

eng::Routine BarrelController::_SpreadStaves(eng::Vec3 at) {
  for (size_t i = 0; i < piecesReady.size(); ++i) {
    const Stave& stave = piecesReady[i];
    if (PieceController* piece = stave.piece.Get()) {
      piece->transform().SetPosition(at + stave.offset);
      piece->gameObject().SetActive(true);
      piece->LivePiece();
      piece->ApplyImpulse(stave.impulse, stave.angularImpulse);
    }
    co_await eng::NextFrame();
  }
}

}  // namespace game
