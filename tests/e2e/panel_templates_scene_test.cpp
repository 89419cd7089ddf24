// The shipped message box and quit question: they open with their board sliding in, find their
// buttons and close from them.
#include "e2e/level_scene_fixture.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "game/ui/message_box_controller.h"
#include "game/ui/quit_game_message.h"

namespace e2e {
namespace {

TEST_F(LevelScene, TheMessageBoxShowsItsTextAndClosesFromItsButton) {
  eng::SceneObject* made = eng::Instantiate("ui/messageBox");
  ASSERT_NE(made, nullptr);
  auto* box = made->GetComponent<game::MessageBoxController>();
  ASSERT_NE(box, nullptr);
  int closed = 0;
  box->actionByClose = [&] { ++closed; };
  box->SetText("Hello there");
  // The resting height is compared exactly with 0 below, so the slide has to be over within this
  // second.
  Seconds(1);  // it drops in
  EXPECT_EQ(box->buttons().size(), 1u);
  EXPECT_EQ(box->parentForMove->anchoredPosition().y, 0.0f);
  EXPECT_EQ(box->messageText->text, "Hello there");
  // The handle turns false once its object is destroyed, whereas the raw pointers must not be read
  // after that.
  eng::Handle<eng::SceneObject> handle(made);
  ClickOn("OkButton");
  EXPECT_EQ(closed, 1);
  // The callback is expected by the end of the click, but the object's removal gets one more
  // frame.
  Frames(1);
  EXPECT_FALSE(handle);
}

TEST_F(LevelScene, TheQuitQuestionReadsInThePlayersLanguageAndItsNoClosesIt) {
  eng::SceneObject* made = eng::Instantiate("ui/quitGameMessage");
  ASSERT_NE(made, nullptr);
  Seconds(1);
  bool asked = false;
  // The question is looked for among all text objects, and one exact match is enough, so the test
  // needs no object name.
  for (auto* t : engine().world().FindObjectsOfType<eng::Text>()) asked |= t->text == "Do you really want to quit the game?";
  EXPECT_TRUE(asked);
  eng::Handle<eng::SceneObject> handle(made);
  ClickOn("NoButton");
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(engine().quitRequested());
}

}  // namespace
}  // namespace e2e
