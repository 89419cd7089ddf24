// Landing sounds: quiet while a level settles, louder the harder the landing, one at a time.
#include "engine/audio/sound_source.h"
#include "game/level/drop_sound_controller.h"
#include "tests/game/level/level_breakables_fixture.h"

namespace game::level_test {
namespace {

// Landings are made by calling the collision handler with a chosen speed, and the sounds are read
// back from the audio records, so no real fall is needed.
class DropSoundTest : public BreakablesTest {
 protected:
  // A stone slab from the game's templates, held in the air.
  DropSoundController* Slab(bool placedInTheLevel) {
    auto* slab = Make<StaticMovieClip>("building/stoneSlab1", {0, 5});
    // Without gravity the slab stays where it is, so it makes no landing of its own that would add
    // a sound.
    slab->GetComponent<eng::RigidBody>()->SetGravityScale(0);
    auto* drop = slab->GetComponent<DropSoundController>();
    drop->preventArrangeSound = placedInTheLevel;
    return drop;
  }
  void Land(DropSoundController* drop, float speed) {
    eng::Collision c;
    c.relativeVelocity = {0, speed};
    drop->OnCollisionEnter(c);
    Frames(1);
  }
  std::vector<eng::AudioRecord> Thuds() {
    std::vector<eng::AudioRecord> out;
    for (const auto& r : eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play))
      if (r.clip.starts_with("sounds/dropStone")) out.push_back(r);
    return out;
  }
};

TEST_F(DropSoundTest, PlacedObjectsStayQuietWhileTheLevelSettles) {
  DropSoundController* placed = Slab(true);
  DropSoundController* thrown = Slab(false);
  Frames(1);
  // Past the 0.1 s that a thrown object waits, but well inside the longer quiet time of a placed
  // one.
  Seconds(0.12);
  Land(placed, 6);
  EXPECT_TRUE(Thuds().empty());
  Land(thrown, 6);
  EXPECT_EQ(Thuds().size(), 1u) << "a thrown object may sound 0.1 s after it starts";
  // About 1.5 s since the start, when the placed slab may sound too.
  Seconds(1.4);
  Land(placed, 6);
  EXPECT_EQ(Thuds().size(), 2u);
}

TEST_F(DropSoundTest, HarderLandingsAreLouderAndSoundsKeepTheirDistance) {
  DropSoundController* drop = Slab(false);
  Frames(1);
  Seconds(0.2);
  const float full = drop->maximumVolume;
  ASSERT_FLOAT_EQ(full, 0.6f) << "the source's own volume";
  // Volume grows with speed as full * speed / 12. With a full volume of 0.6, speed 3 gives 0.15
  // and 6 gives 0.3; 40 would give 2, so it is cut to 1.
  struct Case {
    float speed;
    float volume;  // 0: no sound
  } cases[] = {{0.3f, 0}, {3, full * 3 / 12}, {6, full * 6 / 12}, {40, 1.0f}};
  size_t heard = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Land(drop, c.speed);
    auto thuds = Thuds();
    if (c.volume == 0) {
      EXPECT_EQ(thuds.size(), heard) << "too slow to be heard";
      continue;
    }
    ASSERT_EQ(thuds.size(), ++heard);
    EXPECT_NEAR(thuds.back().volume, std::min(c.volume, 1.0f), 1e-4f);
    Land(drop, 6);  // at once again: blocked for a moment
    EXPECT_EQ(Thuds().size(), heard);
    // Lets the block after a sound run out, or the next case would stay silent whatever its speed.
    Seconds(0.12);
  }
}

}  // namespace
}  // namespace game::level_test
