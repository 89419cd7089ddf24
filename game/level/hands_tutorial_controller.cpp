/*
 * Steps through a list of tutorial hands, showing one at a time. Start hides them all and shows
 * the first; each hand reports back through one of the two Exposed methods, and both lead to
 * _NextHand, which shows the next after a pause.
 */
#include "game/level/hands_tutorial_controller.h"

#include "engine/scene/reflection.h"
#include "game/level/level_controller.h"
#include "game/level/tutorial_hand_controller.h"

namespace game {

TC_REGISTER_COMPONENT(HandsTutorialController) {
  t.Field("_hands", &HandsTutorialController::_hands).Field("delayBetweenHands", &HandsTutorialController::delayBetweenHands);
}

void HandsTutorialController::Start() {
  for (const auto& h : _hands)
    if (TutorialHandController* hand = h.Get()) hand->gameObject().SetActive(false);
  _currentHand = 0;
  _ShowCurrentHand();
}

void HandsTutorialController::_ShowCurrentHand() {
  // An empty list, or an index past its end, shows nothing.
  if (_currentHand < 0 || _currentHand >= static_cast<int>(_hands.size())) return;
  TutorialHandController* hand = _hands[_currentHand].Get();
  if (!hand) return;
  hand->gameObject().SetActive(true);
  hand->InitHand(this);
}

void HandsTutorialController::CurrentHandExposed(eng::Vec3 pos, eng::Vec3 posVisual) {
  // The level fires only while its cannon has control: a tap before that uses up the hand.
  if (LevelController* level = LevelController::levelController.Get()) level->ShootFromHandTap(pos, posVisual);
  _NextHand();
}

void HandsTutorialController::EliminatorHandExposed() { _NextHand(); }

void HandsTutorialController::_NextHand() {
  // With three hands, the report from the last one moves the index from 2 to 3, nothing is
  // scheduled and the tutorial ends.
  ++_currentHand;
  if (_currentHand < static_cast<int>(_hands.size()))
    Invoke("_ShowCurrentHand", delayBetweenHands, [this] { _ShowCurrentHand(); });
}

}  // namespace game
