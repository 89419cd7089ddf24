// The world calls Update and LateUpdate only on components that have them, from lists it keeps
// between frames; these tests hold those lists to the order and the rules of a walk over every
// object, through additions, destruction (deferred and immediate) and activation changes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/world.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

std::vector<std::string> g_calls;

class Updater : public Component {
 public:
  std::function<void()> onUpdate;
  void Start() override { g_calls.push_back(name() + ".Start"); }
  void Update() override {
    g_calls.push_back(name() + ".Update");
    if (onUpdate) onUpdate();
  }
};

class LateOnly : public Component {
 public:
  void LateUpdate() override { g_calls.push_back(name() + ".Late"); }
};

// No per-frame calls at all.
class Idle : public Component {
 public:
  void Start() override { g_calls.push_back(name() + ".IdleStart"); }
};

class FrameCallsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
  std::vector<std::string> NextFrame() {
    g_calls.clear();
    Frames(1);
    return g_calls;
  }
};

using Calls = std::vector<std::string>;

TEST_F(FrameCallsTest, CallsFollowObjectsThenComponentsInTheOrderTheyWereMade) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B");
  b->AddComponent<Idle>();
  b->AddComponent<Updater>();
  a->AddComponent<LateOnly>();
  a->AddComponent<Updater>();
  EXPECT_EQ(NextFrame(), (Calls{"A.Start", "B.IdleStart", "B.Start", "A.Update", "B.Update", "A.Late"}));
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "B.Update", "A.Late"}));
  // A component added later to the older object still runs in its object's place, after the
  // ones already there; the idle ones never show again.
  a->AddComponent<Updater>();
  b->AddComponent<LateOnly>();
  EXPECT_EQ(NextFrame(), (Calls{"A.Start", "A.Update", "A.Update", "B.Update", "A.Late", "B.Late"}));
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "A.Update", "B.Update", "A.Late", "B.Late"}));
}

TEST_F(FrameCallsTest, DestructionInsideAnUpdateStopsTheCallsAtOnce) {
  struct Case {
    const char* what;
    bool immediate;
    bool wholeObject;
  };
  for (const Case& c : {Case{"Destroy(component)", false, false}, Case{"Destroy(object)", false, true},
                        Case{"DestroyImmediate(object)", true, true}}) {
    SCOPED_TRACE(c.what);
    auto* first = SceneObject::Create("F")->AddComponent<Updater>();
    auto* victim = SceneObject::Create("V")->AddComponent<Updater>();
    auto* last = SceneObject::Create("L")->AddComponent<Updater>();
    Frames(1);
    first->onUpdate = [&] {
      if (c.immediate) DestroyImmediate(&victim->gameObject());
      else if (c.wholeObject) Destroy(&victim->gameObject());
      else Destroy(victim);
      first->onUpdate = nullptr;
    };
    EXPECT_EQ(NextFrame(), (Calls{"F.Update", "L.Update"}));
    EXPECT_EQ(NextFrame(), (Calls{"F.Update", "L.Update"}));
    DestroyImmediate(&first->gameObject());
    DestroyImmediate(&last->gameObject());
    if (!c.wholeObject) DestroyImmediate(engine().world().objects().front().get());
    ASSERT_TRUE(engine().world().objects().empty());
  }
}

TEST_F(FrameCallsTest, ActivationAndEnablingDecideWhoIsCalledAndWhoStarts) {
  auto* a = SceneObject::Create("A")->AddComponent<Updater>();
  auto* a2 = a->gameObject().AddComponent<Updater>();
  auto* b = SceneObject::Create("B")->AddComponent<Updater>();
  Frames(1);
  // An object that switches itself off in an Update skips the rest of its components.
  a->onUpdate = [&] { a->gameObject().SetActive(false); };
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "B.Update"}));
  EXPECT_EQ(NextFrame(), (Calls{"B.Update"}));
  a->onUpdate = nullptr;
  a->gameObject().SetActive(true);
  a2->SetEnabled(false);
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "B.Update"}));
  a2->SetEnabled(true);
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "A.Update", "B.Update"}));

  // Made disabled, or on an inactive object: it starts the frame after it is enabled or woken,
  // with nothing else to start in between.
  auto* late = SceneObject::Create("C")->AddComponent<Updater>();
  late->SetEnabled(false);
  auto* hidden = SceneObject::Create("D");
  hidden->SetActive(false);
  hidden->AddComponent<Updater>();
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "A.Update", "B.Update"}));
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "A.Update", "B.Update"}));
  late->SetEnabled(true);
  EXPECT_EQ(NextFrame(), (Calls{"C.Start", "A.Update", "A.Update", "B.Update", "C.Update"}));
  // Woken by an Update of an earlier object: started the next frame, as the Start pass is over.
  b->onUpdate = [&] { hidden->SetActive(true); };
  EXPECT_EQ(NextFrame(), (Calls{"A.Update", "A.Update", "B.Update", "C.Update"}));
  b->onUpdate = nullptr;
  EXPECT_EQ(NextFrame(), (Calls{"D.Start", "A.Update", "A.Update", "B.Update", "C.Update", "D.Update"}));
}

class Ending : public Component {
 public:
  void OnDisable() override { g_calls.push_back(name() + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(name() + ".OnDestroy"); }
};

TEST_F(FrameCallsTest, WhatIsDestroyedTwiceInAFrameEndsOnce) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& parent, SceneObject& child, Ending& childPart)> destroy;
  };
  const Case cases[] = {
      {"the child, then its parent",
       [](SceneObject& p, SceneObject& c, Ending&) {
         Destroy(&c);
         Destroy(&p);
       }},
      {"the parent, then the child",
       [](SceneObject& p, SceneObject& c, Ending&) {
         Destroy(&p);
         Destroy(&c);
       }},
      {"a component, then its object's parent",
       [](SceneObject& p, SceneObject&, Ending& part) {
         Destroy(&part);
         Destroy(&p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C", parent);
    Ending* part = child->AddComponent<Ending>();
    Frames(1);
    g_calls.clear();
    c.destroy(*parent, *child, *part);
    Frames(1);
    EXPECT_EQ(g_calls, (Calls{"C.OnDisable", "C.OnDestroy"}));
    EXPECT_TRUE(engine().world().objects().empty());
  }
}

}  // namespace
