// The shipped decor of room 1 in a level: it never stands in a bomb's way, the first torch
// crackles, the rain starts with its ambience, the storm strikes with thunder, and at daybreak
// the rain, the lightning and the bats go while the leaves turn to their day look.
#include "e2e/level_scene_fixture.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/flying_thing_controller.h"
#include "game/level/leaf_controller.h"
#include "game/level/lightning_controller.h"
#include "game/level/rain_controller.h"

namespace e2e {
namespace {

class AmbienceScene : public LevelScene {
 protected:
  size_t Played(const std::string& clip) {
    return eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, clip).size();
  }
  // An object of the scene by name, active or not.
  eng::SceneObject* Named(const std::string& name) {
    for (const auto& o : engine().world().objects())
      if (!o->IsDestroyed() && o->name() == name) return o.get();
    return nullptr;
  }
  static json At(const char* templ, double x, double y) { return {{"template", templ}, {"position", {x, y}}}; }
  SceneOptions Decorated() {
    SceneOptions o;
    o.levelFields = {{"ambientType", "RAIN"}};
    o.extra = json::array({{{"template", "scenery/rain"}}, {{"template", "scenery/storm"}},
                           At("scenery/torch", -3.4, -2.25), At("scenery/torch", 4, -2.25), At("scenery/crow", 2, -2.15),
                           At("scenery/owl", 5.5, -1.93), At("scenery/rags", -1, -1.5), At("scenery/leaves", 4, 4.2),
                           At("scenery/fallingLeaves", 4, 4), At("scenery/bat", 6, 2.5), At("scenery/crowFlying", 5, 2)});
    return o;
  }
};

TEST_F(AmbienceScene, DecorHoldsNoCollidersAndComesAliveWithTheLevelsAmbience) {
  Load(Decorated());
  // Bombs and the aim pass through every piece of decor: none of it has a collider.
  for (const char* root : {"rain", "storm", "torch", "crow", "owl", "rags", "leaves", "fallingLeaves", "bat", "crowFlying"}) {
    eng::SceneObject* o = Named(root);
    ASSERT_NE(o, nullptr) << root;
    EXPECT_TRUE(o->GetComponentsInChildren<eng::Collider>(true).empty()) << root;
  }
  ASSERT_NE(Named("rain"), nullptr);
  auto* rain = Named("rain")->GetComponent<game::RainController>();
  ASSERT_NE(rain, nullptr);
  EXPECT_FALSE(rain->gameObject().activeSelf()) << "the rain waits for its ambience";
  Seconds(1.2);
  EXPECT_TRUE(rain->gameObject().activeSelf());
  EXPECT_EQ(level()->_rainObject.Get(), &rain->gameObject());
  EXPECT_FALSE(rain->parts.empty());
  EXPECT_EQ(Played("sounds/torchLoop"), 1u) << "only the first torch crackles";

  size_t thunder = 0;
  RunUntil([&] { return (thunder = Played("sounds/thunder1") + Played("sounds/thunder2")) > 0; }, 15);
  EXPECT_EQ(thunder, 1u) << "a strike within the storm's longest pause";
}

TEST_F(AmbienceScene, AtDaybreakTheRainAndTheFlyingThingsGoAndTheLeavesTurn) {
  Load(Decorated());
  Seconds(1.5);
  auto* leaf = engine().world().FindObjectOfType<game::LeafController>();
  ASSERT_NE(leaf, nullptr);
  EXPECT_FLOAT_EQ(leaf->_goodLeafSR->color.a, 0);
  ASSERT_EQ(engine().world().FindObjectsOfType<game::FlyingThingController>().size(), 2u);
  Script(json::array({{{"t", 0.0}, {"type", "drag"}, {"from", {-4.5, -2.2}}, {"to", {-2.6, -2.5}}, {"duration", 0.3}}}));
  ASSERT_TRUE(RunUntil([&] { return level()->IsLevelPassed(); }, 6));
  ASSERT_TRUE(RunUntil([&] { return panel() != nullptr; }, 12));
  EXPECT_EQ(Named("rain"), nullptr);
  EXPECT_TRUE(engine().world().FindObjectsOfType<game::FlyingThingController>().empty());
  EXPECT_GT(leaf->_goodLeafSR->color.a, 0.9f);
  EXPECT_LT(leaf->_badLeafSR->color.a, 0.1f);
  size_t thunder = Played("sounds/thunder1") + Played("sounds/thunder2");
  Seconds(16);
  EXPECT_EQ(Played("sounds/thunder1") + Played("sounds/thunder2"), thunder) << "no storm over the win";
}

}  // namespace
}  // namespace e2e
