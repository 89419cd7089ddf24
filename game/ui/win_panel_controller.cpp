/*
 * Shows the result of a won level: skulls and perhaps a medal appear one after another, bones fly
 * out with each skull, and three buttons lead away. Awake hides what must not show yet. Start
 * picks the result, queues the first skull and builds the pool of bones; each step of the reveal
 * then queues the next until _RevealEnded. A tap can cut this short through _SkipScullsProcess,
 * which cancels the waiting steps and shows the final state at once. _scullCount and _isNeedMedal
 * steer both paths, so they must be set before either runs.
 */
#include "game/ui/win_panel_controller.h"

#include <string>

#include "engine/audio/sound_source.h"
#include "engine/base/rng.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/animation/reattach_sprite_for_object.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/core/notification_center.h"
#include "game/level/level_controller.h"
#include "game/level/piece_controller.h"
#include "game/services/achievements_controller.h"
#include "platform/analytics.h"
#include "platform/profile.h"

namespace game {

TC_REGISTER_COMPONENT_BASE(WinPanelController, PanelBase) {
  t.Field("scull1", &WinPanelController::scull1)
      .Field("scull2", &WinPanelController::scull2)
      .Field("scull3", &WinPanelController::scull3)
      .Field("medal", &WinPanelController::medal)
      .Field("medalEliminator", &WinPanelController::medalEliminator)
      .Field("pieces", &WinPanelController::pieces)
      .Field("commonBorder", &WinPanelController::commonBorder)
      .Field("bossBorder", &WinPanelController::bossBorder)
      .Field("eliminatorBorder", &WinPanelController::eliminatorBorder)
      .Field("posterPanel", &WinPanelController::posterPanel)
      .Field("posters", &WinPanelController::posters)
      .Field("numLevel", &WinPanelController::numLevel)
      .Field("nextLevelButton", &WinPanelController::nextLevelButton)
      .Field("audioSourceForSounds", &WinPanelController::audioSourceForSounds)
      .Field("common_scull1_clip", &WinPanelController::common_scull1_clip)
      .Field("common_scull2_clip", &WinPanelController::common_scull2_clip)
      .Field("common_scull3_clip", &WinPanelController::common_scull3_clip)
      .Field("common_medal_clip", &WinPanelController::common_medal_clip)
      .Field("boss_scull1_clip", &WinPanelController::boss_scull1_clip)
      .Field("boss_scull2_clip", &WinPanelController::boss_scull2_clip)
      .Field("boss_scull3_clip", &WinPanelController::boss_scull3_clip)
      .Field("boss_medal_clip", &WinPanelController::boss_medal_clip)
      .Field("pauseBeforeScull1", &WinPanelController::pauseBeforeScull1)
      .Field("pauseBeforeScull2", &WinPanelController::pauseBeforeScull2)
      .Field("pauseBeforeScull3", &WinPanelController::pauseBeforeScull3)
      .Field("pauseBeforeMedal", &WinPanelController::pauseBeforeMedal)
      .Field("pauseBeforeMedalBoss", &WinPanelController::pauseBeforeMedalBoss)
      .Method("NextLevelPressed", &WinPanelController::NextLevelPressed)
      .Method("ResetPressed", &WinPanelController::ResetPressed)
      .Method("BackToTheLevelsPressed", &WinPanelController::BackToTheLevelsPressed)
      .Method("ShakeNextButton", &WinPanelController::ShakeNextButton);
}

namespace {

// With a wait of 2.0 before the first skull, _CanSkipSculls runs at 1.8, so a tap just after the
// panel opens does not skip.
constexpr float kSkipAllowedShare = 0.9f;  // of the wait before the first skull
// The pool holds one batch for each of three skulls: 3 x 20 = 60 on a low device and 3 x 50 = 150
// otherwise. Raising a batch without its pool leaves the third skull short of bones.
constexpr int kBonesLow = 60, kBones = 150;
constexpr int kBonesPerScullLow = 20, kBonesPerScull = 50;
constexpr float kBoneForceX = 6, kBoneForceY = 7, kBoneTorque = 0.1f, kBoneOffset = 0.8f;
constexpr eng::Vec3 kPanelShake{0, 0, 8.5f};
constexpr float kPanelShakeSeconds = 0.32f;
constexpr float kMedalStartScale = 10;
constexpr float kMedalScaleSeconds = 0.15f;
constexpr eng::Vec3 kNextButtonShake{0, 0, 9};

eng::PreferencesStore& Prefs() { return eng::Engine::Get().prefs(); }

void SetShown(const eng::Handle<eng::RectTransform>& r, bool shown) {
  if (eng::RectTransform* t = r.Get()) t->gameObject().SetActive(shown);
}

void SetObjectShown(const eng::Handle<eng::SceneObject>& o, bool shown) {
  if (eng::SceneObject* obj = o.Get()) obj->SetActive(shown);
}

void DestroyObject(const eng::Handle<eng::SceneObject>& o) {
  if (eng::SceneObject* obj = o.Get()) eng::Destroy(obj);
}

// Where an interface rectangle's centre lies in the world, seen through the main camera.
eng::Vec3 WorldPositionOf(eng::RectTransform* r) {
  eng::Camera* cam = eng::Camera::main();
  // Without a rectangle or a camera the result is the world origin.
  if (!r || !cam) return {};
  eng::Vec2 w = cam->ScreenToWorld(r->ScreenRect().center());
  return {w.x, w.y, 0};
}

}  // namespace

void WinPanelController::Awake() { _SetOpeningLook(); }

// The panel is made during a frame and starts in the next, after that frame has been drawn: what
// it shows until then is set here, so no frame shows the whole result or every frame at once.
void WinPanelController::_SetOpeningLook() {
  PlaceForDrop();
  _numLevel = eng::Engine::Get().scenes().ActiveSceneName();
  if (eng::Text* t = numLevel.Get()) t->text = _numLevel;
  SetShown(medalEliminator, false);
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  for (const auto* s : {&scull1, &scull2, &scull3, &medal}) SetShown(*s, false);
  // The boss flag wins over the eliminator flag, so just one of the three borders is chosen.
  bool boss = level->bossLevel, eliminator = level->eliminatorLevel && !boss;
  if (eng::Text* t = numLevel.Get())
    if (boss || level->eliminatorLevel) t->gameObject().SetActive(false);
  SetObjectShown(commonBorder, !boss && !eliminator);
  SetObjectShown(bossBorder, boss);
  SetObjectShown(eliminatorBorder, eliminator);
  SetObjectShown(posterPanel, boss);
  if (boss) {
    // Posters count from zero: room 3 shows posters[2], and a room without a matching poster shows
    // none.
    int index = Prefs().GetInt(Constants::CURRENT_ROOM_KEY) - 1;
    for (int i = 0; i < static_cast<int>(posters.size()); ++i) SetObjectShown(posters[i], i == index);
  }
}

void WinPanelController::Start() {
  InitPanel(nullptr);
  LevelController* level = LevelController::levelController.Get();
  if (level) {
    auto& analytics = platform::Analytics::Get();
    analytics.CustomEvent("Shoted Bombs", {{"bombs", level->GetShotedBombs()}});
    analytics.CustomEvent("Killed Monsters", {{"monsters", level->totalMonstersOnTheLevel}});
    // This has to come before the events and the sound below: it sets the skull count and medal
    // they report and the clip that PlaySound starts.
    _ChooseResult();
    // The reports count a medal as a fourth skull; _scullCount itself stays at 3.
    int sculls = _isNeedMedal ? 4 : _scullCount;
    auto& prefs = Prefs();
    if (level->eliminatorLevel) {
      analytics.CustomEvent("Collected Bombs", {{"bombs", level->GetCollectedBombs()}});
      DestroyObject(medal ? eng::Handle<eng::SceneObject>(&medal->gameObject()) : eng::Handle<eng::SceneObject>());
      // An eliminator level has a medal of its own. Once the handle is replaced, the reveal and
      // the skip use medal without asking which kind it is. The replacement must come before the
      // scale is read below.
      medal = medalEliminator;
      analytics.CustomEvent("Win Eliminator Level",
                            {{"level", prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY)}, {"sculls", sculls}});
    } else {
      std::string name = std::to_string(prefs.GetInt(Constants::CURRENT_ROOM_KEY)) + "-" +
                         std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
      analytics.CustomEvent("Win Cannon Level", {{"level", name}, {"sculls", sculls}});
    }

    if (eng::RectTransform* m = medal.Get()) {
      // The scale is kept now because _ShowMedal overwrites it; the tween and the skip both return
      // to this value.
      _oldMedalScale = m->transform().localScale();
      _medalImage = m->GetComponent<eng::Image>();
    }
    for (const auto* s : {&scull1, &scull2, &scull3})
      if (eng::RectTransform* r = s->Get())
        if (auto* reattach = r->GetComponent<ReattachSpriteForObject>()) reattach->Init();

    Invoke("_CanSkipSculls", kSkipAllowedShare * pauseBeforeScull1, [this] { _CanSkipSculls(); });

    // The frames the opening look hid go for good.
    if (level->bossLevel) {
      DestroyObject(commonBorder);
      DestroyObject(eliminatorBorder);
    } else {
      DestroyObject(bossBorder);
      DestroyObject(level->eliminatorLevel ? commonBorder : eliminatorBorder);
    }

    level->CheckSpecialAchievements();
    GameManager::Instance().PlaySound(audioSourceForSounds.Get());
    // Without a level this is never queued, so the panel opens with no reveal.
    Invoke("_StartSculls", pauseBeforeScull1, [this] { _StartSculls(); });
  }
  _BuildBonesPool();
}

// Starts from one skull and raises the result. An eliminator level maps its earned state; other
// levels compare the bombs shot with limits that count as met when equal. With limits of 10, 7 and
// 5, 11 shots give one skull, 8 give two, 6 give three, and 5 give three and the medal. The medal
// limit is looked at only inside the three-skull limit.
void WinPanelController::_ChooseResult() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  _scullCount = 1;
  _isNeedMedal = false;
  if (level->eliminatorLevel) {
    switch (level->earnedLevelState) {
      case LevelState::PASSED_2: _scullCount = 2; break;
      case LevelState::PASSED_3: _scullCount = 3; break;
      case LevelState::PASSED_4: _scullCount = 3, _isNeedMedal = true; break;
      // Any other state keeps the single skull.
      default: break;
    }
  } else {
    int s = level->GetShotedBombs();
    if (s <= level->bombs2Sculls) {
      _scullCount = 2;
      if (s <= level->bombs3Sculls) {
        _scullCount = 3;
        if (s <= level->bombsMedal) _isNeedMedal = true;
      }
    }
  }
  bool boss = level->bossLevel;
  eng::SoundClipRef jingle;
  // The medal is tested first because it comes with three skulls and would otherwise get the
  // three-skull jingle.
  if (_isNeedMedal) jingle = boss ? boss_medal_clip : common_medal_clip;
  else if (_scullCount == 3) jingle = boss ? boss_scull3_clip : common_scull3_clip;
  else if (_scullCount == 2) jingle = boss ? boss_scull2_clip : common_scull2_clip;
  else jingle = boss ? boss_scull1_clip : common_scull1_clip;
  if (eng::SoundSource* source = audioSourceForSounds.Get()) source->clip = jingle;
}

// Makes all the bones up front, inactive, so that a throw only has to wake and place them. With no
// templates the pool stays empty and the skulls appear without bones.
void WinPanelController::_BuildBonesPool() {
  bonesArray.clear();
  bonesPointer = 0;
  if (pieces.empty()) return;
  GameManager* manager = GameManager::instance;
  // With no manager the device counts as a normal one and gets the larger pool.
  int count = manager && manager->isLowDevice ? kBonesLow : kBones;
  auto& rng = eng::Rng::Global();
  bonesArray.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The upper bound is excluded, so four templates give indexes 0 to 3.
    const eng::TemplateRef& tmpl = pieces[rng.RangeInt(0, static_cast<int>(pieces.size()), eng::Upper::Exclusive)];
    eng::SceneObject* made = eng::Instantiate(tmpl);
    PieceController* piece = made ? made->GetComponentInChildren<PieceController>(true) : nullptr;
    if (!piece) {
      if (made) eng::Destroy(made);
      // An empty slot keeps the array at its planned length, so each batch still covers its own
      // range. The throw and the overlay both skip empty slots.
      bonesArray.emplace_back();
      continue;
    }
    piece->InitPiece();
    if (auto* r = made->GetComponentInChildren<eng::SpriteRenderer>(true)) r->order = _tempSortingOrder;
    // Force, spin and offset are drawn at random here and used once, when _ShowScullWithEffect
    // throws the bone.
    piece->preBakedVectorOfForce = {rng.Range(-kBoneForceX, kBoneForceX), rng.Range(-kBoneForceY, kBoneForceY)};
    piece->prebakedTorque = rng.Range(-kBoneTorque, kBoneTorque);
    piece->prebakedDeltaPosition = {rng.Range(-kBoneOffset, kBoneOffset), rng.Range(-kBoneOffset, kBoneOffset), 0};
    made->SetActive(false);
    bonesArray.emplace_back(piece);
  }
}

// ---- The reveal -------------------------------------------------------------------------------

void WinPanelController::_StartSculls() {
  // If the level has gone, the chain ends here without reaching _RevealEnded. The next two skull
  // steps check the same thing.
  if (!LevelController::levelController) return;
  _ShowScullWithEffect(scull1.Get());
  // The name given to Invoke is the one _SkipScullsProcess cancels, so a renamed or added step
  // must be changed there too. With two skulls the chain runs scull1, scull2, then _RevealEnded.
  if (_scullCount > 1) Invoke("_ShowSecondScull", pauseBeforeScull2, [this] { _ShowSecondScull(); });
  else _RevealEnded();
}

void WinPanelController::_ShowSecondScull() {
  if (!LevelController::levelController) return;
  _ShowScullWithEffect(scull2.Get());
  if (_scullCount > 2) Invoke("_ShowThirdScull", pauseBeforeScull3, [this] { _ShowThirdScull(); });
  else _RevealEnded();
}

void WinPanelController::_ShowThirdScull() {
  LevelController* level = LevelController::levelController.Get();
  if (!level) return;
  _ShowScullWithEffect(scull3.Get());
  if (_isNeedMedal)
    Invoke("_ShowMedal", level->bossLevel ? pauseBeforeMedalBoss : pauseBeforeMedal, [this] { _ShowMedal(); });
  else _RevealEnded();
}

void WinPanelController::_ShowMedal() {
  eng::RectTransform* m = medal.Get();
  if (!m) return;
  eng::SceneObject* obj = &m->gameObject();
  obj->SetActive(true);
  // The medal starts at scale 10 and shrinks to its saved scale, and the panel shakes when it
  // lands.
  obj->transform().SetLocalScale({kMedalStartScale, kMedalStartScale, 1});
  eng::TweenOptions o;
  o.name = "scaleMedalTween";
  o.time = kMedalScaleSeconds;
  o.ease = eng::Ease::EaseInOutExpo;
  o.local = true;
  // The tween may finish after the panel has gone, so the callback holds a handle and looks the
  // panel up instead of using this.
  eng::Handle<WinPanelController> self(this);
  o.onComplete = [self] {
    if (WinPanelController* panel = self.Get()) panel->_ShakePanelMedal();
  };
  eng::TweenService().ScaleTo(obj, {_oldMedalScale.x, _oldMedalScale.y, 1}, o);
  // The reveal counts as ended as soon as the medal starts to shrink, not when it lands.
  _RevealEnded();
}

void WinPanelController::_ShakePanelMedal() { _ShakePanel(); }

void WinPanelController::_ShakePanel() {
  if (eng::RectTransform* body = parentForMove.Get()) {
    eng::TweenOptions o;
    o.time = kPanelShakeSeconds;
    eng::TweenService().ShakeRotation(&body->gameObject(), kPanelShake, o);
  }
}

// Shakes the panel, shows the skull and throws the next batch of bones from its place. A missing
// skull still shakes the panel but uses up no bones.
void WinPanelController::_ShowScullWithEffect(eng::RectTransform* scull) {
  _ShakePanel();
  if (!scull) return;
  scull->gameObject().SetActive(true);
  GameManager* manager = GameManager::instance;
  int n = manager && manager->isLowDevice ? kBonesPerScullLow : kBonesPerScull;
  eng::Vec3 at = WorldPositionOf(scull);
  // On a normal device the three batches cover 0 to 49, 50 to 99 and 100 to 149. The limit stops a
  // batch at the end of a shorter or empty pool.
  int end = std::min(bonesPointer + n, static_cast<int>(bonesArray.size()));
  for (int i = bonesPointer; i < end; ++i) {
    PieceController* piece = bonesArray[i].Get();
    if (!piece) continue;
    piece->LivePiece();
    eng::SceneObject* obj = &piece->gameObject();
    obj->SetActive(true);
    // The bone is placed before the impulse, so it flies from the skull and not from where it was
    // made.
    obj->transform().SetPosition(at + piece->prebakedDeltaPosition);
    piece->ApplyImpulse(piece->preBakedVectorOfForce, piece->prebakedTorque);
    // The panel's bones overlay draws it, over the panel.
    if (eng::SpriteRenderer* r = piece->_rendererPiece.Get()) r->SetEnabled(false);
  }
  // The pointer moves by a full batch even if fewer slots were left. The limit above and the cap
  // in the overlay keep later reads inside the array.
  bonesPointer += n;
}

// Reached from the last step of the reveal and from the skip, so it may run more than once;
// ShakeNextButton ignores the repeats.
void WinPanelController::_RevealEnded() { ShakeNextButton(); }

// ---- Skip --------------------------------------------------------------------------------------

void WinPanelController::Update() {
  // Escape backs out of every screen: here it is the panel's own way back to the level list.
  if (eng::Input::GetKeyDown(eng::Key::Escape) && _isButtonsActive &&
      GameManager::Instance().gameState != GameState::AD_SHOWING) {
    BackToTheLevelsPressed();
    // Returning here keeps the same frame from also counting as a tap that skips.
    return;
  }
  if (!_canSkipWinProcess) return;
  bool tapped = platform::Profile::Get().isMobile
                    ? eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Ended
                    : eng::Input::GetMouseButtonUp(0);
  if (tapped) _SkipScullsProcess();
}

// Brings the panel to its final state from any point of the reveal, even before the first skull.
// NextLevelPressed calls it too, so it has to work after the reveal has ended. It throws no bones.
void WinPanelController::_SkipScullsProcess() {
  if (eng::SoundSource* source = audioSourceForSounds.Get()) source->Stop();
  _canSkipWinProcess = false;
  // Any one of the four steps may be waiting, so all are cancelled; one left over would replay its
  // effect on the finished panel.
  for (const char* name : {"_StartSculls", "_ShowSecondScull", "_ShowThirdScull", "_ShowMedal"}) CancelInvoke(name);
  SetShown(scull1, true);
  // These nested tests follow the same order as the timed chain, so both paths show the same
  // skulls and medal.
  if (_scullCount > 1) SetShown(scull2, true);
  if (_scullCount > 2) {
    SetShown(scull3, true);
    if (_isNeedMedal)
      if (eng::RectTransform* m = medal.Get()) {
        // _ShowMedal may have left the medal enlarged, so its saved scale is put back before it is
        // shown.
        m->transform().SetLocalScale(_oldMedalScale);
        m->gameObject().SetActive(true);
      }
  }
  platform::Analytics::Get().CustomEvent("Skip Sculls Animation");
  _RevealEnded();
}

// ---- Buttons -----------------------------------------------------------------------------------

void WinPanelController::NextLevelPressed() {
  LevelController* level = LevelController::levelController.Get();
  // CanLeaveFor is asked before canInteract is cleared, so a refused destination leaves the
  // buttons working. The other two buttons keep the same order.
  if (!level || !canInteract || !level->CanLeaveFor(level->NextLevelDestination(), "next")) return;
  canInteract = false;
  PlayButtonClick();
  AchievementsController::Instance().CheckAchievements();
  // Stops the waiting reveal steps before the level is told to move on.
  _SkipScullsProcess();
  NotificationCenter::getI().postNotification(Constants::NEXT_LEVEL_NOTIFY, &gameObject());
  eng::Destroy(this);
}

void WinPanelController::ResetPressed() {
  LevelController* level = LevelController::levelController.Get();
  if (!level || !canInteract || !level->CanLeaveFor(level->ReplayDestination(), "replay")) return;
  canInteract = false;
  auto& prefs = Prefs();
  // For level 5 of room 2 this reads "reset cannon level 2-5".
  std::string what = level->eliminatorLevel
                         ? "reset eliminator level " + std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY))
                         : "reset cannon level " + std::to_string(prefs.GetInt(Constants::CURRENT_ROOM_KEY)) + "-" +
                               std::to_string(prefs.GetInt(Constants::CURRENT_LEVEL_KEY));
  platform::Analytics::Get().CustomEvent("Reset Level in win screen", {{"level", what}});
  PlayButtonClick();
  AchievementsController::Instance().CheckAchievements();
  level->ResetLevelHandlerFromWinScreen();
  eng::Destroy(this);
}

void WinPanelController::BackToTheLevelsPressed() {
  LevelController* level = LevelController::levelController.Get();
  if (!level || !canInteract || !level->CanLeaveFor(level->LevelListDestination(), "back")) return;
  canInteract = false;
  PlayButtonClick();
  // Eliminator levels have their own selector scene, loaded here through the root; for other
  // levels the change is left to whoever listens for the notification.
  if (level->eliminatorLevel) {
    if (InitGame* root = InitGame::Instance.Get())
      root->FadeInFadeOutAndLoadScene(std::string(Constants::SCENE_ELIMINATOR_SELECTOR), nullptr);
  } else {
    NotificationCenter::getI().postNotification(Constants::BACK_TO_LEVEL_SELECTOR_FROM_LEVEL, &gameObject());
  }
  eng::Destroy(this);
}

void WinPanelController::ShakeNextButton() {
  GameManager* manager = GameManager::instance;
  eng::SceneObject* button = nextLevelButton.Get();
  // The shake is a loop, so the flag keeps a second call from starting another on the same button.
  // It runs only when the result was improved.
  if (shakingNextLevelButton || !manager || !manager->resultWasImproved || !button) return;
  shakingNextLevelButton = true;
  eng::TweenOptions o;
  o.name = "shakePlusTween";
  o.time = 1;
  o.local = true;
  o.loop = eng::LoopType::Loop;
  o.realtime = true;
  eng::TweenService().ShakeRotation(button, kNextButtonShake, o);
}

void WinPanelController::OnDestroy() {
  // However the panel goes (a button, the scene unloading), the result is saved and synchronised.
  GameManager* manager = GameManager::instance;
  // Both are tested because the panel may be destroyed while the game shuts down, when either may
  // already be gone.
  if (!manager || !eng::Engine::TryGet()) return;
  // The save is stored before the sync is started; keep this order so that the new result is in
  // place by then.
  manager->StoreSaveDictionary();
  manager->HandleCloudBombsSync(true);
}

}  // namespace game
