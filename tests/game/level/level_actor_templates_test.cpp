// The game's templates for monsters, blood, fragments, breakables and building pieces: each one
// loads with the art's own sprite names, sets itself up when it first runs, and carries the tag,
// physics layer, drawing layer and body a level relies on.
#include <filesystem>

#include "engine/audio/sound_source.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/animation/movie_clip_prop.h"
#include "game/level/blood_controller.h"
#include "game/level/destroying_brick_controller.h"
#include "game/level/destroying_brick_wall_controller.h"
#include "game/level/destroying_dynamic_object_controller.h"
#include "game/level/drop_sound_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

class ActorTemplates : public BreakablesTest {};

// Lists the folder on disk and turns each entry into the path that Instantiate takes: "monsters"
// with green.json gives "monsters/green". A template added to the folder is therefore tested
// without touching this code, and must meet the folder's expectations. Subfolders are not
// descended into, and a missing folder throws.
std::vector<std::string> TemplatesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TC_SOURCE_DIR) / "content/templates" / folder))
    out.push_back(folder + "/" + e.path().stem().string());
  // Directory order is unspecified; sorting keeps the order, and so each template's place in the
  // world, the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// What a level relies on for one template. A false body is a demand too: the template must then
// have no rigid body at all.
struct Expect {
  const char* tag;
  const char* layer;
  const char* sortingLayer;
  bool body;  // a dynamic rigid body
};

TEST_F(ActorTemplates, EveryTemplateLoadsAndSetsItselfUp) {
  std::vector<std::pair<std::string, Expect>> all;
  for (auto& t : TemplatesIn("monsters")) all.push_back({t, {"Monster", "Monster", "Monsters", true}});
  for (auto& t : TemplatesIn("pieces")) all.push_back({t, {"Untagged", "PieceLayer", "Pieces", true}});
  for (auto& t : TemplatesIn("blood")) all.push_back({t, {"Untagged", "NoRaycast", "Blood", false}});
  for (auto& t : TemplatesIn("building")) {
    // The match is made on the whole path, which works because the folder name "building" does not
    // itself contain "ground". A new fixed piece needs "ground" in its name, or it is expected to
    // have a dynamic body.
    bool ground = t.find("ground") != std::string::npos;
    all.push_back({t, ground ? Expect{"Untagged", "Static", "Static", false} : Expect{"Untagged", "Default", "Dynamic_2", true}});
  }
  // These are listed by hand because templates in the level folder differ in tag and drawing
  // layer; a new one has to be added here to be covered.
  for (const char* g : {"level/glass", "level/glassWide", "level/glassTall"}) all.push_back({g, {"Glass", "Default", "Dynamic_1", true}});
  for (const char* w : {"level/brickWall", "level/brickWallTall"}) all.push_back({w, {"Untagged", "Default", "Dynamic_1", true}});
  for (const char* b : {"level/tapBrick", "level/tapBrickPooled"}) all.push_back({b, {"Untagged", "Default", "DestroyingBricks", true}});
  // Guards against a folder that has emptied, which would let the loop pass while testing little.
  // Seven entries are listed by hand, so at least 53 must come from the folders.
  ASSERT_GE(all.size(), 60u);

  float x = -40;
  for (const auto& [path, expect] : all) {
    SCOPED_TRACE(path);
    // The log also holds lines from earlier templates, so errors are counted before and after, and
    // only the difference is blamed on this one.
    size_t errorsBefore = 0;
    for (const auto& l : eng::Log::Lines()) errorsBefore += l.level == eng::LogLevel::Error;
    eng::SceneObject* o = eng::Instantiate(path, eng::Vec3(x, 20, 0));
    x += 1.5f;
    ASSERT_TRUE(o);
    // Without gravity the object stays where it was put during the frame below. Ground and blood
    // have no body, hence the check.
    if (auto* body = o->GetComponent<eng::RigidBody>()) body->SetGravityScale(0);
    // The set-up happens when the object first runs, so baseReady and the sprite renderer can be
    // checked only after a frame.
    Frames(1);
    size_t errors = 0;
    for (const auto& l : eng::Log::Lines()) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, errorsBefore) << "no errors while loading and setting up";

    EXPECT_EQ(o->tag(), expect.tag);
    EXPECT_EQ(eng::LayerMask::LayerToName(o->layer()), expect.layer);
    auto* actor = o->GetComponent<BaseActor>();
    ASSERT_TRUE(actor);
    ASSERT_TRUE(actor->GetMainChild()) << "a main child named like the template";
    for (eng::SpriteRenderer* r : actor->GetMainChild()->GetComponentsInChildren<eng::SpriteRenderer>(true))
      EXPECT_EQ(r->sortingLayer, expect.sortingLayer);
    if (auto* clip = dynamic_cast<MovieClipBase*>(actor)) {
      EXPECT_TRUE(clip->baseReady());
    }
    if (auto* still = dynamic_cast<StaticMovieClip*>(actor)) {
      EXPECT_TRUE(still->spriteRenderer());
    }

    bool blood = dynamic_cast<BloodController*>(actor) != nullptr;
    // Comparing two truths checks both directions: blood with a collider fails, and so does
    // anything else without one.
    EXPECT_EQ(o->GetComponent<eng::Collider>() != nullptr, !blood) << "everything but blood has a collider";
    auto* body = o->GetComponent<eng::RigidBody>();
    EXPECT_EQ(body != nullptr, expect.body);
    if (body) {
      EXPECT_EQ(body->bodyType(), eng::BodyType::Dynamic);
      EXPECT_GT(body->mass(), 0.0f);
    }
    if (auto* drop = o->GetComponent<DropSoundController>()) {
      EXPECT_TRUE(drop->dropAS);
      EXPECT_FALSE(drop->dropSounds.empty());
    }
    eng::Destroy(o);
  }
}

TEST_F(ActorTemplates, MonstersKnowTheirVoicesAndPieces) {
  // The kind names both the template and its scare sound: "green" loads monsters/green and expects
  // sounds/greenScare.
  for (const char* kind : {"green", "orange", "violet"}) {
    SCOPED_TRACE(kind);
    MonstrController* m = Monster({0, 10}, kind);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->actionMonsterAS);
    EXPECT_EQ(m->scareSound->name(), std::string("sounds/") + kind + "Scare");
    EXPECT_EQ(m->deathSounds2.size(), 3u);
    EXPECT_EQ(m->actionNames.size(), m->actionClips.size());
    EXPECT_EQ(m->pieces.size(), 5u);
    EXPECT_EQ(m->bloodTemplates.size(), 2u);
    EXPECT_EQ(m->_idleAnimations.size(), 6u) << "the whole idle repertoire";
    EXPECT_EQ(m->lives, 30);
    EXPECT_TRUE(m->canCountLives) << "fire burns monsters";
    eng::Destroy(&m->gameObject());
    // Lets the destruction take effect before the next kind appears at the same point.
    Frames(1);
  }
}

TEST_F(ActorTemplates, StonesAreHeavierThanWoodOfTheSameSize) {
  // Reads the mass straight after loading, with no frame run, so it is the value the body has on
  // creation. It is copied before the object is destroyed.
  auto mass = [&](const char* path) {
    eng::SceneObject* o = eng::Instantiate(path, eng::Vec3(0, 30, 0));
    float m = o->GetComponent<eng::RigidBody>()->mass();
    eng::Destroy(o);
    return m;
  };
  // Slab and plank are paired by number, stoneSlab1 against woodPlank1 and so on to 4; the number
  // is printed when a pair fails.
  for (int n = 1; n <= 4; ++n) {
    std::string stone = "building/stoneSlab" + std::to_string(n), wood = "building/woodPlank" + std::to_string(n);
    EXPECT_GT(mass(stone.c_str()), mass(wood.c_str())) << n;
  }
}

}  // namespace
}  // namespace game::level_test
