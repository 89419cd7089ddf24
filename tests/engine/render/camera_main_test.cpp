// Which camera the game sees through: the first made of the enabled cameras tagged "MainCamera",
// else the first made of the enabled ones, as cameras come, go, switch off and on.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "support/engine_fixture.h"

namespace {

class CameraMain : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine().project().Load(nlohmann::json::parse(R"({"tags": ["Untagged", "MainCamera"]})"), "project.json");
  }
  eng::Camera* Make(const char* name, bool tagged) {
    eng::SceneObject* o = eng::SceneObject::Create(name);
    if (tagged) o->SetTag("MainCamera");
    return o->AddComponent<eng::Camera>();
  }
};

TEST_F(CameraMain, PrefersTheFirstTaggedThenTheFirstEnabled) {
  EXPECT_EQ(eng::Camera::main(), nullptr);
  eng::Camera* plain = Make("plain", false);
  EXPECT_EQ(eng::Camera::main(), plain) << "no tagged camera: the first enabled one";
  eng::Camera* second = Make("second", true);
  eng::Camera* third = Make("third", true);
  EXPECT_EQ(eng::Camera::main(), second);

  second->SetEnabled(false);
  EXPECT_EQ(eng::Camera::main(), third);
  second->SetEnabled(true);
  EXPECT_EQ(eng::Camera::main(), second) << "made before the third: first again once enabled";

  second->gameObject().SetActive(false);
  EXPECT_EQ(eng::Camera::main(), third) << "an inactive object's camera does not count";
  eng::DestroyImmediate(&third->gameObject());
  EXPECT_EQ(eng::Camera::main(), plain);
  second->gameObject().SetActive(true);
  EXPECT_EQ(eng::Camera::main(), second);
  eng::DestroyImmediate(&second->gameObject());
  eng::DestroyImmediate(&plain->gameObject());
  EXPECT_EQ(eng::Camera::main(), nullptr);
}

}  // namespace
