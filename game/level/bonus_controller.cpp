/*
 * Carries a bomb bonus to one of two ends: collected or faded away. SetUp sizes the trigger,
 * starts the looping clip, books the fade if there is one and scales the bomb count. A monster in
 * the trigger leads to GetBonus, which pays the level, plays the collecting clip and shows the
 * label; otherwise _DisappearStep thins the sprites until _Disappeared removes the bonus.
 * isExposed is set by whichever end comes first and shuts out the other.
 */
#include "game/level/bonus_controller.h"

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "game/core/constants.h"
#include "game/level/bombs_label_after_bonus_collect_script.h"
#include "game/level/collected_bomb_disappearing_effect.h"
#include "game/level/level_controller.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(BonusController, MovieClipBase) {
  t.Field("disappearing", &BonusController::disappearing)
      .Field("bombsToAdd", &BonusController::bombsToAdd)
      .Field("triggerRadius", &BonusController::triggerRadius)
      .Field("delayBeforeStartDisappearing", &BonusController::delayBeforeStartDisappearing)
      .Field("speedOfDisappearing", &BonusController::speedOfDisappearing)
      .Field("bombDisappearingEffect", &BonusController::bombDisappearingEffect)
      .Field("bombsCanvas", &BonusController::bombsCanvas)
      .Field("loopAnimationName", &BonusController::loopAnimationName)
      .Field("getAnimationName", &BonusController::getAnimationName)
      .Field("bonusAS", &BonusController::bonusAS)
      .Field("disappearClip", &BonusController::disappearClip)
      .Method("GetBonus", &BonusController::GetBonus);
}

namespace {
// A monster's collider may sit on the monster or on one of its parts.
bool IsMonster(const eng::Collider& c) {
  if (c.gameObject().tag() == "Monster") return true;
  eng::RigidBody* body = c.attachedRigidbody();
  return body && body->gameObject().tag() == "Monster";
}
}  // namespace

void BonusController::SetUp() {
  if (_set) return;
  _set = true;
  if (!_isBaseInited && !InitMovieClipBase(0, false)) return;
  bonusTrigger = GetComponent<eng::CircleCollider>();
  if (eng::CircleCollider* trigger = bonusTrigger.Get()) trigger->radius = triggerRadius;
  else eng::Log::Warn("bonus ", name(), ": no circle trigger; no monster can collect it");
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip())
    clip->PlayAnimation(loopAnimationName, nullptr, true, true, 1, delayBetweenFrames);
  if (disappearing) Invoke("_StartDisappearing", delayBeforeStartDisappearing, [this] { _StartDisappearing(); });
  LevelControllerBase* level = LevelControllerBase::Running();
  // Changes the field itself, so it must happen only once, which _set ensures: 5 bombs at a factor
  // of 2 become 10, and a second pass would make 20.
  bombsToAdd *= level ? level->EliminatorBombsKoeff() : Constants::ELIMINATOR_BOMBS_KOEFF;
}

void BonusController::Start() { SetUp(); }

void BonusController::OnTriggerEnter(eng::Collider& other) {
  if (IsMonster(other)) GetBonus();
}

void BonusController::GetBonus() {
  // A bonus taken before its Start still needs its count scaled, as the level and the label both
  // get bombsToAdd below.
  SetUp();
  LevelController* level = LevelController::levelController.Get();
  // Several monsters, or several colliders of one, can enter the trigger; only the first pays.
  // Without a level nothing is used up and the bonus stays.
  if (isExposed || !level) return;
  if (eng::CircleCollider* trigger = bonusTrigger.Get()) eng::Destroy(trigger);
  isExposed = true;
  level->CollectEliminatorBomb(bombsToAdd);
  // Either the fade is still waiting or its steps are already running; both are stopped, or they
  // would go on thinning the sprites under the collecting clip.
  CancelInvoke("_StartDisappearing");
  CancelInvoke("_DisappearStep");
  _fading = false;
  if (eng::SoundSource* sound = bonusAS.Get()) sound->Play();
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  if (!clip) {
    _ShowLabel();
    eng::Destroy(&gameObject(), kDestroyAfterLabel);
    return;
  }
  clip->UseAlphaChangingInAnimation(true);
  // A bonus caught halfway through its fade has half-clear sprites; white brings them back to full
  // opacity for the collecting clip.
  for (ChildData& part : clip->animationChildDataArray)
    if (eng::SpriteRenderer* sprite = part.spriteRenderer.Get()) sprite->color = eng::Color::White();
  eng::Handle<BonusController> self(this);
  // The label waits for kLabelFrame of the clip, and the bonus goes kDestroyAfterLabel after that.
  // The label's holder has left the bonus by then, so it is not destroyed with it.
  bool played = clip->PlayAnimation(getAnimationName, nullptr, false, false, 1, delayBetweenFrames, kLabelFrame, [self] {
    if (BonusController* b = self.Get()) {
      b->_ShowLabel();
      eng::Destroy(&b->gameObject(), kDestroyAfterLabel);
    }
  });
  if (!played) {
    _ShowLabel();
    eng::Destroy(&gameObject(), kDestroyAfterLabel);
  }
}

void BonusController::_ShowLabel() {
  if (BombsLabelAfterBonusCollectScript* label = bombsCanvas.Get()) label->Init(bombsToAdd);
}

void BonusController::_StartDisappearing() {
  if (isExposed) return;
  // GetBonus turns this on again, so the two calls must stay paired if the fade is changed.
  if (AnimationMovieClipController* clip = GetAnimationOfMovieClip()) clip->UseAlphaChangingInAnimation(false);
  _fading = true;
  InvokeRepeating("_DisappearStep", kFadeStep, kFadeStep, [this] { _DisappearStep(); });
}

// The first part's opacity stands for all of them, and it is tested before it is lowered. At a
// speed of 0.25 four ticks bring it from 1 to 0 and the fifth ends the fade. A clip without a
// first sprite ends it at once. The trigger stays in place meanwhile, so a fading bonus can still
// be collected.
void BonusController::_DisappearStep() {
  AnimationMovieClipController* clip = GetAnimationOfMovieClip();
  eng::SpriteRenderer* first =
      clip && !clip->animationChildDataArray.empty() ? clip->animationChildDataArray.front().spriteRenderer.Get() : nullptr;
  if (!first || first->color.a <= 0) {
    _Disappeared();
    return;
  }
  for (ChildData& part : clip->animationChildDataArray)
    if (eng::SpriteRenderer* sprite = part.spriteRenderer.Get()) sprite->color.a -= speedOfDisappearing;
}

void BonusController::_Disappeared() {
  CancelInvoke("_DisappearStep");
  _fading = false;
  if (isExposed) return;
  // From here GetBonus returns early, so a bonus whose cloud is still playing can no longer be
  // collected.
  isExposed = true;
  if (eng::CircleCollider* trigger = bonusTrigger.Get()) eng::Destroy(trigger);
  if (eng::SoundSource* sound = bonusAS.Get(); sound && disappearClip) {
    sound->clip = disappearClip;
    sound->Play();
  }
  eng::Handle<eng::SceneObject> me(&gameObject());
  CollectedBombDisappearingEffect* cloud = bombDisappearingEffect.Get();
  if (!cloud) {
    eng::Destroy(&gameObject());
    return;
  }
  // The bonus stays until the cloud calls back. The handle covers the case that it has been
  // destroyed before then.
  cloud->Effect([me] {
    if (eng::SceneObject* o = me.Get()) eng::Destroy(o);
  });
}

}  // namespace game
