// The level's hidden challenges: level objects report their actions, deaths and breaks against
// the designer's lists, and when the win panel opens each condition met stores 1 under its
// designer-named key (the achievements table refers to those keys).
#include <algorithm>

#include "engine/scene/engine.h"
#include "game/level/level_controller.h"

namespace game {

namespace {
bool Holds(const std::vector<eng::Handle<eng::SceneObject>>& list, const eng::SceneObject* object) {
  return object && std::any_of(list.begin(), list.end(), [object](const auto& h) { return h.Get() == object; });
}

void StoreMet(const std::string& key) {
  if (key.empty()) return;
  auto& prefs = eng::Engine::Get().prefs();
  prefs.SetInt(key, 1);
  prefs.Save();
}
}  // namespace

void LevelController::ReportActionCP(eng::SceneObject* object) {
  // The clearing list is tested second, so an object in both lists ends cleared.
  if (Holds(actionObjectCPTrue, object)) propertyCP = true;
  if (Holds(actionObjectCPFalse, object)) propertyCP = false;
}

void LevelController::_CheckDyingLists(eng::SceneObject* object) {
  if (Holds(dyingObjectCPTrue, object)) propertyCP = true;
  if (Holds(dyingObjectCPFalse, object)) propertyCP = false;
}

void LevelController::ReportDyingCP(eng::SceneObject* object) {
  if (!object) return;
  _CheckDyingLists(object);
  for (auto& entry : liveAfterCompleteObjectCPTrue)
    if (entry.Get() == object) entry.Reset();
}

void LevelController::CheckSpecialAchievements() {
  if (isPCEnable && countForAchievmentPC >= forPressChangingPC) StoreMet(achievementKeyPC);
  if (!isCPEnable) return;

  if (!liveAfterCompleteObjectCPTrue.empty()) {
    // The survivors decide, whatever the reports made of the property.
    propertyCP = true;
    for (const auto& entry : liveAfterCompleteObjectCPTrue)
      if (!entry) {
        propertyCP = false;
        break;
      }
    if (propertyCP) {
      StoreMet(achievementKeyCP);
      return;
    }
  } else if (propertyCP) {
    StoreMet(achievementKeyCP);
    return;
  }
  // A second way to meet the same condition: the right monster died first.
  if (!nameMonsterToCheck.empty() && nameMonsterToCheck == _monsterWhoDeadFirst) StoreMet(achievementKeyCP);
}

}  // namespace game
