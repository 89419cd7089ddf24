// The film timeline's cues on the game clock: a fade takes every picture of an object and its
// children from the opacity each has to the one asked for over its time, as a sunrise fades the
// night away; a bad fade or target is logged with its cue and changes nothing.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/boss/film_timeline.h"
#include "support/engine_fixture.h"

namespace {

class FilmCues : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    night_ = eng::SceneObject::Create("night");
    back_ = night_->AddComponent<eng::SpriteRenderer>();
    eng::SceneObject* sky = eng::SceneObject::Create("sky", night_);
    sky_ = sky->AddComponent<eng::SpriteRenderer>();
    sky_->color.a = 0.5f;  // already half see-through: it fades from there
    sky->SetActive(false);  // a hidden child fades too, for when it is shown
  }
  game::FilmTimeline* Timeline(std::vector<game::FilmCue> cues) {
    auto* film = eng::SceneObject::Create("film")->AddComponent<game::FilmTimeline>();
    film->cues = std::move(cues);
    return film;
  }
  static game::FilmCue Fade(float at, const std::string& target, float alpha, float time) {
    game::FilmCue c;
    c.at = at;
    c.target = target;
    c.action = "fade";
    c.alpha = alpha;
    c.time = time;
    c.ease = "linear";
    return c;
  }
  eng::SceneObject* night_ = nullptr;
  eng::SpriteRenderer* back_ = nullptr;
  eng::SpriteRenderer* sky_ = nullptr;
};

TEST_F(FilmCues, AFadeTakesEveryPictureUnderItsTargetToTheOpacityOverItsTime) {
  Timeline({Fade(0.5f, "night", 0, 2)});
  Seconds(0.5);
  EXPECT_FLOAT_EQ(back_->color.a, 1) << "not before its moment";
  Seconds(1.0);
  EXPECT_NEAR(back_->color.a, 0.5f, 0.02f) << "halfway";
  EXPECT_NEAR(sky_->color.a, 0.25f, 0.02f) << "from where it was";
  Seconds(1.2);
  EXPECT_FLOAT_EQ(back_->color.a, 0);
  EXPECT_FLOAT_EQ(sky_->color.a, 0);
  EXPECT_TRUE(night_->activeSelf()) << "a fade does not hide: a later cue may bring it back";
}

TEST_F(FilmCues, AFadeOutsideZeroToOneOrOnAMissingObjectIsLoggedAndChangesNothing) {
  game::FilmTimeline* film = Timeline({});
  EXPECT_FALSE(film->RunCue(Fade(0, "night", 1.5f, 1)));
  EXPECT_FALSE(film->RunCue(Fade(0, "day", 0, 1)));
  Seconds(1.5);
  EXPECT_FLOAT_EQ(back_->color.a, 1);
  EXPECT_TRUE(eng::Log::Contains("film cue at 0 s (fade night): \"alpha\" must be from 0 to 1"));
  EXPECT_TRUE(eng::Log::Contains("film cue at 0 s (fade day): no such object"));
  EXPECT_EQ(film->cuesRun(), 0);
}

}  // namespace
