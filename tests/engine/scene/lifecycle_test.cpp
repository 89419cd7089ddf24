/*
 * Pins down when each lifecycle call reaches a component: on creation, through a frame, on
 * activation changes and at destruction. Recorder appends its calls to the shared g_calls as text,
 * and tests run frames and compare the list, so a missing call fails as surely as a wrong order.
 * SetUp empties that list once the engine is up, and a test empties it again where the calls so
 * far are of no interest. The last test leaves the list aside and calls registered methods by
 * name.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/reflection.h"
#include "engine/scene/world.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

std::vector<std::string> g_calls;

// Writes every lifecycle call as "<object>.<call>"; hooks let a test act inside a call.
class Recorder : public Component {
 public:
  std::function<void(Recorder&)> onAwake, onUpdate;
  // The call is noted before the hook runs, so whatever the hook sets off is listed after it.
  void Awake() override { Note("Awake"); if (onAwake) onAwake(*this); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); if (onUpdate) onUpdate(*this); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) { g_calls.push_back(name() + "." + what); }
};

class LifecycleTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
  // On an active object Awake and OnEnable are already in g_calls when this returns; Start waits
  // for the next frame.
  static Recorder* Make(const std::string& name, SceneObject* parent = nullptr) {
    return SceneObject::Create(name, parent)->AddComponent<Recorder>();
  }
};

TEST_F(LifecycleTest, ObjectCreatedInAwakeAndDestroyedInUpdateFollowsTheFrameOrder) {
  Handle<SceneObject> b;
  auto* a = SceneObject::Create("A")->AddComponent<Recorder>();
  // Built by hand: A's Awake already ran when it was added; make the scenario with a second object.
  g_calls.clear();
  auto* host = SceneObject::Create("H");
  // Made with new so that both hooks are set before AddComponent, which runs Awake at once;
  // AddComponent<Recorder>() would return too late for onAwake. The object takes ownership through
  // the unique_ptr.
  auto* h = new Recorder();
  h->onAwake = [&](Recorder&) { b = Handle<SceneObject>(Make("B")->gameObject().handle()); };
  h->onUpdate = [&](Recorder&) {
    // The count reads 2 in the second Frames(1), so B lives through one whole frame first.
    if (Time::frameCount() == 2) Destroy(b.Get());
  };
  host->AddComponent(std::unique_ptr<Component>(h));
  (void)a;
  Frames(1);
  // B is made inside H's Awake, so its Awake and OnEnable come between H.Awake and H.OnEnable.
  // After that each phase runs through A, H, B, the order of creation, before the next phase
  // begins.
  std::vector<std::string> first = {"H.Awake", "B.Awake", "B.OnEnable", "H.OnEnable",
                                    "A.Start", "H.Start", "B.Start",
                                    "A.Update", "H.Update", "B.Update",
                                    "A.LateUpdate", "H.LateUpdate", "B.LateUpdate"};
  EXPECT_EQ(g_calls, first);
  g_calls.clear();
  Frames(1);
  // B is destroyed during H's Update: it gets no Update or LateUpdate that frame, then its
  // end-of-life calls at the end of the frame.
  std::vector<std::string> second = {"A.Update", "H.Update", "A.LateUpdate", "H.LateUpdate", "B.OnDisable", "B.OnDestroy"};
  EXPECT_EQ(g_calls, second);
  EXPECT_FALSE(b);
}

TEST_F(LifecycleTest, HandlesReadEmptyAtOnceButTheObjectLivesToTheEndOfTheFrame) {
  Recorder* r = Make("X");
  Handle<SceneObject> obj(&r->gameObject());
  Handle<Recorder> comp(r);
  Destroy(&r->gameObject());
  EXPECT_FALSE(obj);
  EXPECT_FALSE(comp);
  // The component counts as destroyed too, though only its object was passed to Destroy.
  EXPECT_TRUE(r->IsDestroyed());
  EXPECT_EQ(FindObject("X"), nullptr);
  EXPECT_EQ(r->name(), "X");  // memory still valid this frame
  Frames(1);
  EXPECT_EQ(engine().world().objects().size(), 0u);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAtTheEndOfTheFrame) {
  Recorder* parent = Make("P");
  Recorder* child = Make("C", &parent->gameObject());
  Recorder* grandchild = Make("G", &child->gameObject());
  Handle<Recorder> hc(child), hg(grandchild);
  Frames(1);
  g_calls.clear();
  Destroy(&parent->gameObject());
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hg);
  EXPECT_EQ(parent->transform().childCount(), 1u);  // removed from the tree only at the end of the frame
  Frames(1);
  // Parents end before their children, and an object's two calls are finished before the next
  // object's begin.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"P.OnDisable", "P.OnDestroy", "C.OnDisable", "C.OnDestroy",
                                               "G.OnDisable", "G.OnDestroy"}));
  EXPECT_TRUE(engine().world().objects().empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  Recorder* r = Make("D");
  Handle<Recorder> h(r);
  Destroy(&r->gameObject(), 0.5f);
  // The two checks bracket 0.5 s for a step of 1/60 s: 29 frames make 0.483 s and 31 make 0.517 s.
  // Frame 30 is left out, as rounding could decide it either way.
  Frames(29);
  EXPECT_TRUE(h);
  Frames(2);
  EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnlyWhenActivatedAndNeverWokenOnesGetNoEndCalls) {
  auto* o = SceneObject::Create("I");
  o->SetActive(false);
  o->AddComponent<Recorder>();
  auto* never = SceneObject::Create("N");
  never->SetActive(false);
  never->AddComponent<Recorder>();
  Frames(2);
  EXPECT_TRUE(g_calls.empty());
  o->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"I.Awake", "I.OnEnable"}));
  o->SetActive(false);
  EXPECT_EQ(g_calls.back(), "I.OnDisable");
  g_calls.clear();
  Destroy(never);
  Destroy(o);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"I.OnDestroy"}));
}

TEST_F(LifecycleTest, ActivatingAParentWakesItsChildrenAndDisabledComponentsGetNoCalls) {
  auto* p = SceneObject::Create("P");
  p->SetActive(false);
  auto* c = SceneObject::Create("C", p);
  c->AddComponent<Recorder>()->SetEnabled(false);
  p->SetActive(true);
  // Awake depends on the object being active, not on the component being enabled; OnEnable and
  // Start wait for both.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Awake"}));
  Frames(1);
  EXPECT_EQ(g_calls.size(), 1u);
  c->GetComponent<Recorder>()->SetEnabled(true);
  Frames(1);
  // The list was not cleared, so the single C.Awake also shows that enabling does not wake the
  // component a second time.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate"}));
}

class Pinger : public Component {
 public:
  int pings = 0;
  std::string last;
  void Ping() { ++pings; }
  void Say(const std::string& text) { last = text; }
};
// SendMessage finds methods by the names given here, not by their C++ names.
TC_REGISTER_COMPONENT(Pinger) { t.Method("Ping", &Pinger::Ping).Method("Say", &Pinger::Say); }

TEST_F(LifecycleTest, SendMessageCallsEveryComponentThatHasTheMethodAndIgnoresTheOthers) {
  auto* o = SceneObject::Create("M");
  auto* a = o->AddComponent<Pinger>();
  o->AddComponent<Recorder>();  // unregistered: no methods
  auto* b = o->AddComponent<Pinger>();
  // The result is the number of components called: two Pingers, with the Recorder between them
  // passed over. A name nobody has gives 0 and is no error.
  EXPECT_EQ(o->SendMessage("Ping"), 2);
  EXPECT_EQ(a->pings, 1);
  EXPECT_EQ(b->pings, 1);
  EXPECT_EQ(o->SendMessage("Nobody"), 0);
  EXPECT_EQ(o->SendMessage("Say", "yes"), 2);
  EXPECT_EQ(a->last, "yes");
}

}  // namespace
