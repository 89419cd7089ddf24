#pragma once
// The result screen of a passed level: it reveals the result skull by skull (each with a shake
// of the panel and a burst of bones), crowns a perfect result with the medal, lets a tap cut the
// reveal short, and offers next level, replay and back to the level list. One panel serves
// ordinary, boss and eliminator levels: they differ in the frame, the jingle, the boss poster,
// where the result comes from and where "back" leads. Closing it stores the save dictionary and
// starts a cloud synchronisation.
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class Image;
class SoundSource;
class Text;
}  // namespace eng

namespace game {

class PieceController;

class WinPanelController : public PanelBase {
 public:
  // ---- Set in the panel template ------------------------------------------------------------
  eng::Handle<eng::RectTransform> scull1, scull2, scull3;  // in reveal order
  eng::Handle<eng::RectTransform> medal;
  eng::Handle<eng::RectTransform> medalEliminator;
  std::vector<eng::TemplateRef> pieces;  // bone pieces
  eng::Handle<eng::SceneObject> commonBorder, bossBorder, eliminatorBorder;
  eng::Handle<eng::SceneObject> posterPanel;
  std::vector<eng::Handle<eng::SceneObject>> posters;  // one per room: index = room - 1
  eng::Handle<eng::Text> numLevel;
  eng::Handle<eng::SceneObject> nextLevelButton;
  eng::Handle<eng::SoundSource> audioSourceForSounds;
  eng::SoundClipRef common_scull1_clip, common_scull2_clip, common_scull3_clip, common_medal_clip;
  eng::SoundClipRef boss_scull1_clip, boss_scull2_clip, boss_scull3_clip, boss_medal_clip;
  float pauseBeforeScull1 = 1.2f;
  float pauseBeforeScull2 = 3;
  float pauseBeforeScull3 = 1;
  float pauseBeforeMedal = 1.12f;
  float pauseBeforeMedalBoss = 1.3f;

  // ---- Runtime ------------------------------------------------------------------------------
  std::string _numLevel;
  int _scullCount = 1;
  bool _isNeedMedal = false;
  bool _canSkipWinProcess = false;
  eng::Vec3 _oldMedalScale{1, 1, 1};
  eng::Handle<eng::Image> _medalImage;
  int _tempSortingOrder = 0;
  bool shakingNextLevelButton = false;
  bool canInteract = true;
  std::vector<eng::Handle<PieceController>> bonesArray;
  int bonesPointer = 0;

  void Awake() override;
  void Start() override;
  // The skip check; it replaces the panels' back-key check: the back key leads to the level list.
  void Update() override;
  void OnDestroy() override;

  // Bound to the panel's buttons.
  void NextLevelPressed();
  void ResetPressed();
  void BackToTheLevelsPressed();
  // Draws attention to "next" when this play improved the stored result.
  void ShakeNextButton();

  void _CanSkipSculls() { _canSkipWinProcess = true; }
  void _StartSculls();
  void _ShowSecondScull();
  void _ShowThirdScull();
  void _ShowMedal();
  void _ShakePanelMedal();
  void _SkipScullsProcess();

  // The bones of the pool thrown so far (the overlay draws them over the panel).
  int bonesThrown() const { return bonesPointer; }

 private:
  void _SetOpeningLook();
  void _ChooseResult();
  void _ShowScullWithEffect(eng::RectTransform* scull);
  void _BuildBonesPool();
  void _RevealEnded();
  void _ShakePanel();
};

}  // namespace game
