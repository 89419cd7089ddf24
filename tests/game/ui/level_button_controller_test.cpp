// A level button's look for every stored state, ordinary and boss buttons, as one table; and the
// boss poster's place when the button is drawn again.
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/level_button_controller.h"
#include "support/engine_fixture.h"

namespace {

using game::LevelButtonController;
using game::LevelState;

// Raw pointers to the pieces of one button, kept so the checks can read each piece directly. They
// belong to the scene tree under root and dangle once root is destroyed. On an ordinary button
// poster and posters stay null.
struct ButtonParts {
  eng::SceneObject* root;
  LevelButtonController* look;
  eng::Button* button;
  eng::Text* label;
  eng::SceneObject *lock, *done, *medal, *poster;
  eng::SceneObject* filled[3];
  eng::SceneObject* empty[3];
  eng::Image* posters[3];
};

eng::SceneObject* Child(eng::SceneObject* parent, const std::string& name) {
  auto* o = eng::SceneObject::Create(name, parent);
  o->AddComponent<eng::RectTransform>();
  return o;
}

// Builds the button tree by hand and fills the controller's fields as a layout would. Every
// pointer starts as null through p{}, so an ordinary button must not be asked for its poster.
ButtonParts MakeButton(bool boss) {
  ButtonParts p{};
  p.root = eng::SceneObject::Create("5");
  p.root->AddComponent<eng::RectTransform>();
  p.root->AddComponent<eng::Image>();
  p.button = p.root->AddComponent<eng::Button>();
  p.look = p.root->AddComponent<LevelButtonController>();
  p.look->bossLevel = boss;
  eng::SceneObject* label = Child(p.root, "Label");
  p.label = label->AddComponent<eng::Text>();
  p.look->levelNum = p.label;
  p.lock = Child(p.root, "Locked");
  p.look->lockSign = p.lock;
  p.done = Child(p.root, "Passed");
  p.look->completedSign = p.done;
  p.medal = Child(p.root, "Medal");
  p.look->medal = p.medal;
  // The controller names its skull fields one by one, so two arrays of pointers to those handles
  // let the loop fill them by index: i = 1 sets emptyScull2 and scull2.
  eng::Handle<eng::SceneObject>* filled[3] = {&p.look->scull1, &p.look->scull2, &p.look->scull3};
  eng::Handle<eng::SceneObject>* empty[3] = {&p.look->emptyScull1, &p.look->emptyScull2, &p.look->emptyScull3};
  for (int i = 0; i < 3; ++i) {
    p.empty[i] = Child(p.root, "EmptySkull" + std::to_string(i + 1));
    *empty[i] = p.empty[i];
    p.filled[i] = Child(p.root, "Skull" + std::to_string(i + 1));
    *filled[i] = p.filled[i];
  }
  if (boss) {
    p.poster = Child(p.root, "Poster");
    // This height is the layout position the expectations rest on: 30 normally, and 30 - 22 = 8
    // while the level is open but not passed.
    p.poster->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 30});
    // It starts hidden, so finding it active later proves that SetLevelButton switched it on.
    p.poster->SetActive(false);
    p.look->poster = p.poster->GetComponent<eng::RectTransform>();
    for (int i = 0; i < 3; ++i) {
      p.posters[i] = Child(p.poster, std::to_string(i + 1))->AddComponent<eng::Image>();
      p.look->posters.emplace_back(p.posters[i]);
    }
  }
  return p;
}

class LevelButtonLook : public testing_support::EngineTest {};

TEST_F(LevelButtonLook, EveryStateOfOrdinaryAndBossButtons) {
  // One row per stored state, giving what an ordinary button must show. PASSED_3 and PASSED_4 both
  // fill three skulls and differ in the medal alone.
  struct Case {
    LevelState state;
    bool label, lock, done;
    int skulls;  // filled
    bool emptySlots, medal, enabled;
  };
  const Case cases[] = {
      {LevelState::CLOSED, false, true, false, 0, false, false, false},
      {LevelState::OPENED, true, false, false, 0, false, false, true},
      {LevelState::PASSED_1, true, false, true, 1, true, false, true},
      {LevelState::PASSED_2, true, false, true, 2, true, false, true},
      {LevelState::PASSED_3, true, false, true, 3, true, false, true},
      {LevelState::PASSED_4, true, false, true, 3, true, true, true},
  };
  for (bool boss : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((boss ? "boss, state " : "state ") + std::to_string(static_cast<int>(c.state)));
      ButtonParts p = MakeButton(boss);
      // Room 2 and level 5 give the label "2-5". For a boss the room also picks the poster,
      // counted from one, so room 2 means posters[1].
      p.look->SetLevelButton(2, 5, c.state, false);
      // The text is compared in hidden states too, because the label is written even when it is
      // not shown.
      EXPECT_EQ(p.label->text, "2-5");
      // The boss button never shows its number.
      EXPECT_EQ(p.label->gameObject().activeSelf(), c.label && !boss);
      EXPECT_EQ(p.lock->activeSelf(), c.lock);
      EXPECT_EQ(p.done->activeSelf(), c.done);
      for (int i = 0; i < 3; ++i) {
        // With skulls = 2 the indexes 0 and 1 must be active and 2 inactive.
        EXPECT_EQ(p.filled[i]->activeSelf(), i < c.skulls) << "skull " << i + 1;
        EXPECT_EQ(p.empty[i]->activeSelf(), c.emptySlots) << "slot " << i + 1;
      }
      EXPECT_EQ(p.medal->activeSelf(), c.medal);
      EXPECT_EQ(p.button->interactable, c.enabled);
      if (boss) {
        // Room 2's poster, shown on open and passed levels; 22 units lower while only open.
        EXPECT_FALSE(p.posters[0]->enabled());
        EXPECT_TRUE(p.posters[1]->enabled());
        EXPECT_FALSE(p.posters[2]->enabled());
        EXPECT_EQ(p.poster->activeSelf(), c.state != LevelState::CLOSED);
        float y = p.poster->GetComponent<eng::RectTransform>()->anchoredPosition().y;
        EXPECT_FLOAT_EQ(y, c.state == LevelState::OPENED ? 8.0f : 30.0f);
      }
      // Each of the twelve rounds, six states for two kinds of button, starts from a fresh tree,
      // so nothing carries over from the previous state.
      eng::DestroyImmediate(p.root);
    }
  }
}

TEST_F(LevelButtonLook, EliminatorLabelsAreTheBareNumber) {
  ButtonParts p = MakeButton(false);
  // The last argument marks an eliminator level: the room number 0 is left out, giving "27" and
  // not "0-27".
  p.look->SetLevelButton(0, 27, LevelState::OPENED, true);
  EXPECT_EQ(p.label->text, "27");
}

TEST_F(LevelButtonLook, DrawingAnOpenBossButtonAgainKeepsItsPosterInPlace) {
  ButtonParts p = MakeButton(true);
  // Lowering the poster from where it stands on each draw would take it from 30 to 8, -14 and -36.
  // Staying at 8 shows that the offset is taken from the layout position.
  for (int i = 0; i < 3; ++i) p.look->SetLevelButton(1, 20, LevelState::OPENED, false);
  EXPECT_FLOAT_EQ(p.poster->GetComponent<eng::RectTransform>()->anchoredPosition().y, 8.0f);
  // Passing it puts the poster back where the layout has it.
  p.look->SetLevelButton(1, 20, LevelState::PASSED_2, false);
  EXPECT_FLOAT_EQ(p.poster->GetComponent<eng::RectTransform>()->anchoredPosition().y, 30.0f);
}

}  // namespace
