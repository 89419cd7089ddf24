/*
 * Tests whether a boss level's data can carry the fight through, and adds what it finds to the
 * caller's errors, warnings and counts. CheckBossLevel takes the boss from the controller's static
 * handle, so CheckStill calls it only after StartLevel. It then goes through the bodies, holding
 * the frame numbers in their fields against the lengths of their clips with the help of Frames,
 * and last makes a trial cloud from the template to measure its sequence.
 */
#include "tools/level/boss_check.h"

#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"
#include "game/boss/boss_cloud.h"
#include "game/boss/boss_controller.h"
#include "game/boss/boss_level_controller.h"
#include "game/boss/meteors_creator_controller.h"

namespace tools::level {

namespace {

// Gives 0 for a missing clip, an empty name and a name the clip does not have, so callers can read
// 0 as "not there". The name is looked up before the frame count is asked for.
int Frames(game::AnimationMovieClipController* clip, const std::string& sequence) {
  if (!clip || sequence.empty() || !clip->clip() || !clip->clip()->_sequences.count(sequence)) return 0;
  return clip->GetFrameCountOfAnimation(sequence);
}

}  // namespace

void CheckBossLevel(eng::World& world, std::vector<std::string>& errors, std::vector<std::string>& warnings,
                    std::map<std::string, int>& counts) {
  auto* boss = dynamic_cast<game::BossLevelController*>(game::BossLevelControllerBase::bossLevelController.Get());
  // Both counts are entered before the early return, so the report has them even when there is no
  // boss.
  counts["bossBodies"] = boss ? static_cast<int>(boss->bodies().size()) : 0;
  counts["meteorShowers"] = static_cast<int>(world.FindObjectsOfType<game::MeteorsCreatorController>().size());
  if (!boss) {
    errors.push_back("boss level without a BossLevelController: the level can never be won");
    return;
  }
  if (boss->bodies().empty()) errors.push_back("the boss has no bodies (children with a BossController): the level can never be won");
  counts["bossLives"] = boss->_initLives;
  if (boss->bossArmor <= 0) errors.push_back("bossArmor " + std::to_string(boss->bossArmor) + ": hits cost the boss nothing");

  for (const auto& handle : boss->bodies()) {
    game::BossController* body = handle.Get();
    if (!body) continue;
    const std::string who = "boss \"" + body->gameObject().name() + "\"";
    // Without a clip no sequence can be measured, so the remaining tests of this body are skipped
    // and the loop goes on to the next one.
    game::AnimationMovieClipController* clip = body->GetAnimationOfMovieClip();
    if (!clip || !clip->clip()) {
      errors.push_back(who + " has no clip to play");
      continue;
    }
    // Adds at most one error per field. The empty name is tested first because Frames gives 0 for
    // it too. A deadAnimation of 5 frames is reported as fewer than 7, while one of exactly 7
    // passes.
    auto need = [&](const std::string& field, const std::string& sequence, int atLeast, const std::string& why) {
      int frames = Frames(clip, sequence);
      if (sequence.empty()) errors.push_back(who + ": " + field + " names no sequence");
      else if (frames == 0) errors.push_back(who + ": " + field + " \"" + sequence + "\" is not a sequence of its clip");
      else if (frames < atLeast)
        errors.push_back(who + ": " + field + " \"" + sequence + "\" has " + std::to_string(frames) + " frames, fewer than " +
                         std::to_string(atLeast) + " (" + why + ")");
    };
    need("hitAnimation", body->hitAnimation, body->frameToJumpIntoCloudAfterDamage,
         "frameToJumpIntoCloudAfterDamage: a hit boss would never vanish");
    need("recoveryAnimation", body->recoveryAnimation, body->frameToStopRecover, "frameToStopRecover: lives would not stop coming back");
    need("deadAnimation", body->deadAnimation, game::BossController::kDeathFrameForWin, "its frame 7 starts the win");
    // Equal frames pass; only a start later than the stop is an error.
    if (body->frameToStartRecover > body->frameToStopRecover)
      errors.push_back(who + ": frameToStartRecover " + std::to_string(body->frameToStartRecover) + " comes after frameToStopRecover " +
                       std::to_string(body->frameToStopRecover));
    if (body->idleAnimations.empty()) errors.push_back(who + " has no idle animations");
    for (size_t i = 0; i < body->idleAnimations.size(); ++i)
      if (Frames(clip, body->idleAnimations[i]) == 0)
        errors.push_back(who + ": idle animation " + std::to_string(i) + " \"" + body->idleAnimations[i] + "\" is not a sequence of its clip");
    // With 3 idle animations, index 2 passes and 3 is reported. The cast keeps the comparison
    // signed: against a size_t, a value of -1 would turn into a huge number and be reported as
    // well.
    if (body->animationWhenHasVelocity >= static_cast<int>(body->idleAnimations.size()))
      errors.push_back(who + ": animationWhenHasVelocity " + std::to_string(body->animationWhenHasVelocity) + " is past its idle animations");
    if (!body->transform().Find(game::BossController::kCloudPointName))
      warnings.push_back(who + " has no \"pointForCloud\" child: its clouds come at its centre");
    if (!body->blood()) warnings.push_back(who + " has no blood splash");
    if (!body->gameObject().CompareTag("BossMonster")) warnings.push_back(who + " is not tagged \"BossMonster\": bombs light on it instead of bursting");
  }

  if (boss->bossCloudTemplate.empty()) {
    errors.push_back("the boss has no bossCloudTemplate");
  } else if (eng::SceneObject* object = eng::Instantiate(boss->bossCloudTemplate, eng::Vec3{0, 100, 0})) {
    // The cloud is a real object in the checked world, made only to be measured.
    auto* cloud = object->GetComponent<game::BossCloud>();
    if (!cloud) {
      errors.push_back("boss cloud template \"" + boss->bossCloudTemplate.path + "\" has no BossCloud");
    } else {
      cloud->InitMovieClipBase(0, true);
      int frames = Frames(cloud->GetAnimationOfMovieClip(), game::BossCloud::kSequence);
      if (frames < game::BossLevelController::kCloudShowFrame)
        errors.push_back("boss cloud \"" + boss->bossCloudTemplate.path + "\": \"onlyOneAnimation\" has " + std::to_string(frames) +
                         " frames, fewer than 35 (the boss shows at its frame 35)");
    }
    // Has to go before CheckStill runs its frames and counts the objects, or the trial cloud would
    // be part of both.
    eng::DestroyImmediate(object);
  }
}

}  // namespace tools::level
