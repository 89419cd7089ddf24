// The meteor shower: its fixed period (slowed on a low device), the slanted paths, meteors that
// fly on unseen outside the view and go at their end, and the stop when the boss dies.
#include <cmath>

#include "game/boss/boss_fixture.h"
#include "game/boss/meteor_controller.h"
#include "game/boss/meteors_creator_controller.h"

namespace game_testing {
namespace {

constexpr double kFrame = 1.0 / 60;

// Takes over the boss fixture's content and clip helpers but loads its own scene with LoadSky,
// which has a meteor creator and no boss.
class Meteors : public BossFight {
 protected:
  std::vector<std::pair<std::string, std::string>> ExtraContent() const override {
    auto files = BossFight::ExtraContent();
    // Both sizes get the same object, so the tests hold whichever of the two the creator picks.
    for (const char* size : {"small", "big"})
      files.push_back({std::string("templates/test/") + size + "Meteor.json", R"({"object": {
        "id": "meteor", "name": "meteorTest", "layer": "NoRaycast",
        "components": [{"type": "MeteorController", "corePosition": {"ref": "core"}, "tailPosition": {"ref": "tail"}}],
        "children": [
          {"name": "meteorTest", "components": [{"type": "AnimationMovieClipController"}], "children": [
            {"name": "0", "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "meteorTest_0"}}, {"type": "ReattachSpriteForObject"}]}]},
          {"id": "core", "name": "core", "position": [-0.3, -0.4]},
          {"id": "tail", "name": "tail", "position": [0.6, 0.9]}]}})"});
    return files;
  }
  void LoadSky(bool lowDevice, nlohmann::json fields = nlohmann::json::object()) {
    AddClip({"meteorTest", 1, {{"parts", 1}, {"first", 1}, {"onlyOneAnimation", 6}}});
    // Set before LoadLevel, so that the creator finds it when it starts.
    manager().isLowDevice = lowDevice;
    nlohmann::json creator = {{"type", "MeteorsCreatorController"},
                              {"posTopLeft", {{"ref", "tl"}}},
                              {"posTopRight", {{"ref", "tr"}}},
                              {"posBottomY", {{"ref", "bottom"}}},
                              {"smallMeteorTemplate", {{"template", "test/smallMeteor"}}},
                              {"bigMeteorTemplate", {{"template", "test/bigMeteor"}}}};
    // A test's fields replace the defaults of the same name.
    creator.update(fields);
    LevelOptions level;
    level.scene = "1-20";
    level.boss = true;
    level.sky = false;
    // The two upper corners lie at y = 7 and the bottom at y = -7, a fall of 14 units. The corners
    // span x from -4 to 9.
    level.extraObjects = nlohmann::json::array({
        {{"name", "back_night"}, {"tag", "BackNight"}, {"components", nlohmann::json::array({{{"type", "SpriteRenderer"}}})}},
        {{"id", "tl"}, {"name", "meteorTopLeft"}, {"position", {-4, 7}}},
        {{"id", "tr"}, {"name", "meteorTopRight"}, {"position", {9, 7}}},
        {{"id", "bottom"}, {"name", "meteorBottom"}, {"position", {0, -7}}},
        {{"name", "Meteors"}, {"components", {creator}}}});
    manager().bossLevelWasReseted = true;
    LoadLevel(level);
    // The zero point for Arrivals, taken as soon as the level is loaded.
    start_ = GameTime();
  }
  game::MeteorsCreatorController* creator() const {
    return dynamic_cast<game::MeteorsCreatorController*>(game::MeteorsCreatorControllerBase::Instance.Get());
  }
  std::vector<game::MeteorController*> Flying() { return engine().world().FindObjectsOfType<game::MeteorController>(); }
  // The moments (from the creator's start) new meteors came, over `seconds`.
  std::vector<double> Arrivals(double seconds) {
    std::vector<double> out;
    // Handles and not plain pointers: a destroyed meteor's handle no longer gives its address, so
    // a new meteor placed there is still seen as new.
    std::vector<eng::Handle<game::MeteorController>> known;
    // Meteors already flying are known from the start and are not reported.
    for (game::MeteorController* m : Flying()) known.emplace_back(m);
    RunUntil([&] {
      for (game::MeteorController* m : Flying()) {
        bool old = false;
        for (auto& k : known) old |= k.Get() == m;
        if (!old) {
          known.emplace_back(m);
          out.push_back(GameTime() - start_);
        }
      }
      // Never true, so the sky is watched for the whole time.
      return false;
    }, seconds);
    return out;
  }
  double start_ = 0;
};

TEST_F(Meteors, OnAnOrdinaryDeviceTheFirstComesAfterTwoSecondsThenOneEveryFour) {
  LoadSky(false);
  std::vector<double> at = Arrivals(15);
  // They come at 2, 6, 10 and 14 s; a fifth would come at 18 s, after the 15 s watched.
  ASSERT_EQ(at.size(), 4u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 2.0 + 4.0 * i, 2 * kFrame) << i;
}

TEST_F(Meteors, OnALowDeviceTheFirstComesAfter4Point4SecondsThenOneEvery8Point8) {
  LoadSky(true);
  std::vector<double> at = Arrivals(25);
  // They come at 4.4, 13.2 and 22 s; a fourth would come at 30.8 s. Both the first wait and the
  // period are 2.2 times the ordinary ones.
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 4.4 + 8.8 * i, 2 * kFrame) << i;
}

TEST_F(Meteors, PathsSlantByTheTangentOfTheDegreeTakenInRadians) {
  LoadSky(false);
  eng::Vec3 end = creator()->PathEnd({3, 7, 0});
  // The fall is 14 and the tangent of 45 radians about 1.6198, so the path ends at 3 - 22.68 =
  // -19.68. With 45 degrees the tangent would be 1 and the end -11.
  EXPECT_NEAR(end.x, 3 - 14 * std::tan(45.0), 1e-3);
  EXPECT_NEAR(end.x, 3 - 14 * 1.6198, 1e-2);
  EXPECT_FLOAT_EQ(end.y, -7);
}

TEST_F(Meteors, AMeteorOutsideTheViewIsHiddenButFliesOnAndGoesAtItsEnd) {
  // These replace the creator's default times, so that the first meteor is there within the 2 s
  // waited below.
  LoadSky(false, {{"frequencyMin", 0.5}, {"frequencyMax", 100}});
  RunUntil([&] { return !Flying().empty(); }, 2);
  ASSERT_EQ(Flying().size(), 1u);
  // The meteor is destroyed during the run. The handle turns false then, which ends the loop
  // below.
  eng::Handle<game::MeteorController> meteor(Flying()[0]);
  eng::Vec3 from = meteor->transform().position();
  // It has already moved a little when it is found, hence the slack of 0.2.
  EXPECT_NEAR(from.y, 7, 0.2);
  EXPECT_FALSE(meteor->pictureShown()) << "it starts above the view";
  // Together these ask for an order: hidden, shown, hidden. hiddenAgain can be set only after
  // seen.
  bool seen = false, hiddenAgain = false;
  eng::Vec3 last = from;
  RunUntil([&] {
    if (!meteor) return true;
    // Kept at each step, because the position can't be read once the meteor is gone.
    last = meteor->transform().position();
    if (meteor->pictureShown()) seen = true;
    else if (seen) hiddenAgain = true;
    return false;
  }, 20);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(hiddenAgain) << "out of the view at the bottom it is hidden again";
  EXPECT_FALSE(meteor) << "gone at its end";
  EXPECT_NEAR(last.y, -7, 0.2) << "it flew all the way, unseen";
  EXPECT_LT(last.x, from.x) << "to the left";
}

TEST_F(Meteors, NoNewMeteorsOnceCreationIsStopped) {
  LoadSky(false);
  RunUntil([&] { return !Flying().empty(); }, 3);
  creator()->canCreate = false;
  // The meteor in flight is known to Arrivals and not counted. At one every 4 s, 12 s would
  // otherwise bring at least two more.
  std::vector<double> at = Arrivals(12);
  EXPECT_TRUE(at.empty());
}

}  // namespace
}  // namespace game_testing
