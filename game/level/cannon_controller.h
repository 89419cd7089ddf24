#pragma once
// The cannon. The player's cannon turns its barrel toward the finger (or the mouse) while it is
// down and fires a bomb toward the point of release; every bomb it fires is posted as
// "SHOOT_CANNON_NOTIFY", which the level counts for scoring. With `eliminatorCannon` set the
// same class is a level-placed cannon that fires by itself at `aimObject` on a repeating timer,
// or when a level button sends it "ButtonPressedMessage"; such shots are not posted.
//
// A shot runs: release -> barrel set -> recoil clip of the carriage -> the bomb leaves on the
// clip's third frame -> a pause of `delayBetweenShoot` -> ready again. A second release during
// the recoil, before the bomb has left, replaces the target and restarts the recoil.
//
// Object layout (the cannon template):
//   cannon                       CannonController, SoundSource (the shot), tag "Cannon"
//     cannonBaza                 MovieClipBase, the carriage; its main child is the clip
//     dulo                       the barrel pivot, turned about z
//       cannonDulo               MovieClipBase, the barrel's clip
//       cannonBallPoint          the muzzle: bombs start here
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"

namespace eng {
class SceneObject;
class SoundSource;
}  // namespace eng

namespace game {

class CannonBallController;
class MovieClipBase;

class CannonController : public eng::Component {
 public:
  // ---- Set in the scene ---------------------------------------------------------------------
  // Fires by itself at `aimObject` and takes no touch input.
  bool eliminatorCannon = false;
  // Seconds between automatic shots of an eliminator cannon; 0 or less: it fires only when a
  // level button tells it to.
  float shotFrequency = 0;
  // The fixed aim point of an eliminator cannon; its sprite is hidden at start for every cannon.
  eng::Handle<eng::SceneObject> aimObject;
  // Touch control is allowed; the level switches it (off at start, on 0.3 s later, off while
  // paused and once the level is won).
  bool canControl = false;
  float power = 25;
  eng::TemplateRef cannonBallTemplate;       // the bomb of ordinary levels
  eng::TemplateRef boss_cannonBallTemplate;  // the bomb of boss levels
  // Given to every bomb fired.
  float cannonBallMass = 1;
  float radiusExplosion = 1.5f;
  float pushPower = 200;
  float koeffForAnimation = 1;  // factor on the fuse clip's frame delay
  float frictionBomb = 0;
  float bouncinessBomb = 0;
  bool explosionByContact = false;  // fired bombs go off on their first contact, without a fuse
  // Seconds after a bomb leaves the barrel before the next shot may start.
  float delayBetweenShoot = 0.5f;
  // One is picked at random for each shot.
  std::vector<eng::SoundClipRef> shootingSounds;
  // A target whose launch velocity is below both of these (x and y at once) is refused.
  eng::Vec2 minSpeedForShoot{2, 3};

  // ---- Runtime ------------------------------------------------------------------------------
  eng::Handle<eng::SceneObject> _baza;           // child "cannonBaza"
  eng::Handle<MovieClipBase> _bazaMovieClip;
  eng::Handle<eng::SceneObject> _dulo;           // child "dulo", the barrel pivot
  eng::Handle<MovieClipBase> _duloMovieClip;     // child "cannonDulo" of the pivot
  eng::Handle<eng::SceneObject> _cannonBallPoint;  // child "cannonBallPoint" of the pivot
  float _duloRotation = 0;  // the barrel angle, in degrees, of the last turn asked for
  bool _isPauseBeforeShoot = false;
  bool _levelPassed = false;
  eng::Vec3 _aimPosition{};     // the clamped target of the current shot
  eng::Vec3 _fingerPosition{};  // the world point the finger let go at
  eng::Handle<eng::SoundSource> _audioSource;

  // ---- Lifecycle ----------------------------------------------------------------------------
  void Start() override;
  // Reads the finger or the mouse after all other per-frame work of the frame.
  void LateUpdate() override;

  // ---- Called by other parts ----------------------------------------------------------------
  // Fires toward a world point: a release, a tutorial hand's tap, an eliminator shot. Nothing
  // happens without a running level, or when the target is too close to the muzzle.
  void ShootToPoint(eng::Vec3 pos);
  // The level is won: the cannon takes no more input.
  void LevelPassed() { _levelPassed = true; }
  bool IsLevelPassed() const { return _levelPassed; }
  // Stops the carriage and barrel clips (the level is being replayed).
  void StopAnimationOfCannon();
  // What level buttons send their targets: one eliminator shot.
  void ButtonPressedMessage() { _ShootEliminatorCannon(); }
  // The launch velocity from one point toward another: (to - from) * power * 0.2, x and y.
  eng::Vec2 GetForceFrom(eng::Vec3 from, eng::Vec3 to) const;
  bool IsPauseBeforeShoot() const { return _isPauseBeforeShoot; }
  // The muzzle's world position (where bombs start).
  eng::Vec3 MuzzlePosition() const;

  // ---- What the aim guide reads -------------------------------------------------------------
  // True while the player holds a shot (finger, mouse or the pad's A) that a release would fire
  // now; `point` is where it would be fired (before clamping).
  bool IsHoldingShot(eng::Vec3& point) const;
  // The pad's aim point, moved by the left stick; shown while the pad is what the player uses.
  eng::Vec3 padAimPoint() const { return _padAim; }
  // The bomb of the last counted shot while it lives, and how many counted shots there were.
  CannonBallController* lastBomb() const;
  int countedShots() const { return _countedShots; }

  // ---- Steps --------------------------------------------------------------------------------
  // The finger (or mouse) of this frame: turn while held, fire on release.
  void UpdateControl();
  // Turns the barrel a step toward the (clamped) target while the finger is held.
  void RotateWhenTapped(eng::Vec3 pos);
  // Sets the barrel's target angle from `pos`; turns at once, or 4 degrees toward it.
  void _RotateDulo(eng::Vec3 pos, bool instant);
  // The recoil clip (the bomb leaves on its third frame), the barrel's clip and a shot sound.
  void ShootCannon();
  // The bomb leaves the barrel (third frame of the recoil).
  void ShootCannonBall();
  // A new bomb from `tmpl`, given this cannon's bomb settings; null when the template has none.
  CannonBallController* createBomb(const eng::TemplateRef& tmpl);
  void _EndPauseBeforeShoot() { _isPauseBeforeShoot = false; }
  void _ShootEliminatorCannon();

  // The target clamped so that it is neither left of nor below the barrel pivot.
  eng::Vec3 ClampTarget(eng::Vec3 pos) const;
  // True when the launch velocity toward `target` is below the minimum on both axes.
  bool IsRefusedBySpeedGate(eng::Vec3 target) const;

  static constexpr float kTurnStepDegrees = 4;
  static constexpr float kPowerFactor = 0.2f;
  static constexpr int kBombLeavesOnFrame = 3;
  static constexpr float kSteepShotDegrees = 30;  // at and above it the carriage squashes instead of kicking back
  // World units a second the pad's aim point moves with the stick pushed all the way.
  static constexpr float kPadAimSpeed = 5;
  // Where the pad's aim point starts, from the muzzle: a middling lob.
  static constexpr eng::Vec2 kPadAimStart{2.5f, 1.5f};

 private:
  bool _SetUp();
  // The stick moves the pad's aim point, kept inside the camera's view.
  void _MovePadAim();
  bool _setUp = false;
  eng::Vec3 _padAim{};
  bool _padAimPlaced = false;
  bool _holding = false;
  eng::Vec3 _holdPoint{};
  eng::Handle<CannonBallController> _lastBomb;
  int _countedShots = 0;
};

}  // namespace game
