/*
 * Follows a yes/no question from ShowNativeDialog through the presenter back to the object that
 * asked. The request carries the target and two method names, and the answer picks which name is
 * called. A missing presenter or a destroyed target is reported rather than fatal.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/reflection.h"
#include "platform/services.h"
#include "support/engine_fixture.h"

namespace {

class DialogAsker : public eng::Component {
 public:
  int yes = 0, no = 0;
  void Yes() { ++yes; }
  void No() { ++no; }
};

}  // namespace

// The request names its methods as strings, so "Yes" and "No" must be registered just as Ask()
// spells them.
TC_REGISTER_COMPONENT(DialogAsker) { t.Method("Yes", &DialogAsker::Yes).Method("No", &DialogAsker::No); }

namespace {

using namespace platform;

class DialogTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    // The presenter is held globally, so it is dropped before the engine goes and cannot reach the
    // next test.
    Services::Reset();
    EngineTest::TearDown();
  }
  DialogRequest Ask(eng::SceneObject* target) {
    DialogRequest r;
    r.title = "Cloud";
    r.yesMethod = "Yes";
    r.noMethod = "No";
    r.target = target;
    return r;
  }
};

TEST_F(DialogTest, TheAnswerCallsTheNamedMethodOfTheAsker) {
  auto* obj = eng::SceneObject::Create("root");
  auto* asker = static_cast<DialogAsker*>(obj->AddComponent("DialogAsker"));
  ASSERT_NE(asker, nullptr);
  // Services takes ownership below. The raw pointer is kept to give answers and must not be
  // deleted here.
  auto* presenter = new RecordingDialogPresenter();
  Services::SetDialog(std::unique_ptr<DialogPresenter>(presenter));
  ASSERT_TRUE(ShowNativeDialog(Ask(obj)));
  EXPECT_TRUE(presenter->open());
  EXPECT_TRUE(presenter->Answer(true));
  EXPECT_FALSE(presenter->Answer(true)) << "one question, one answer";
  ASSERT_TRUE(ShowNativeDialog(Ask(obj)));
  presenter->Answer(false);
  EXPECT_EQ(asker->yes, 1);
  EXPECT_EQ(asker->no, 1);
}

TEST_F(DialogTest, WithoutAPresenterOrAnAskerNothingBreaks) {
  auto* obj = eng::SceneObject::Create("root");
  EXPECT_FALSE(ShowNativeDialog(Ask(obj)));
  DialogRequest r = Ask(obj);
  eng::DestroyImmediate(obj);
  // The request outlives its asker, and the result 0 says that no method was called.
  EXPECT_EQ(AnswerDialog(r, true), 0);
  EXPECT_TRUE(eng::Log::Contains("the object that asked is gone"));
}

}  // namespace
