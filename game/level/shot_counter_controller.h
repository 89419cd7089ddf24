#pragma once
// The HUD's bomb count: the bombs fired in this level, and for the best result still within
// reach, its mark (the medal, or three, two or one skulls) with how many more bombs keep it
// ("Bombs: 1   ☠☠☠ 2 left"). Eliminator levels count the bombs collected instead: the mark they
// earn so far and how many more bombs reach the next one ("Bombs: 3   ☠☠ 2 left"). It changes its
// texts only when the count changes.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

class ShotCounterController : public eng::Component {
 public:
  // ---- Set in the HUD template ----------------------------------------------------------------
  eng::Handle<eng::SceneObject> panel;  // the plank; hidden with everything on it
  eng::Handle<eng::Text> countText;     // "Bombs: {0}"
  eng::Handle<eng::Text> leftText;      // "{0} left"
  std::vector<eng::Handle<eng::Image>> skulls;  // left to right
  eng::Handle<eng::Image> medal;

  // The best result still within reach after `shots` bombs, and the bombs that may still be
  // fired to keep it (0 for the one skull, which any win keeps).
  struct Reach {
    LevelState state;  // PASSED_4 the medal, PASSED_3 three skulls, PASSED_2 two, PASSED_1 one
    int bombsLeft;
  };
  static Reach BestInReach(int shots, int bombs2Sculls, int bombs3Sculls, int bombsMedal);
  // Eliminator levels: the mark `collected` bombs earn against the (multiplied) thresholds, and
  // the bombs still to collect for the next mark (0 at the medal, or past it).
  static Reach EliminatorReach(int collected, int b1, int b2, int b3, int bm);

  void LateUpdate() override;

  int shownShots() const { return _shownShots; }

 private:
  void _Show(int shots);
  void _ShowCollected(int collected);
  void _ShowMark(Reach reach);
  int _shownShots = -1;
  bool _hidden = false;
};

}  // namespace game
