// The unlock notice: an achievement the game service accepts drops a banner with its name and
// icon, once; unlocks that come together follow one another; the banner keeps real time and
// survives a scene change.
#include "menus_fixture.h"

#include "engine/render/sprite_sheet.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/preferences_store.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/services/achievements_controller.h"
#include "game/ui/achievement_banner.h"

namespace menus_testing {
namespace {

using game::AchievementBanner;
using game::AchievementsController;

class AchievementBannerTest : public MenusTest {
 protected:
  // Parameters are stored as text, so the number is compared in that form. The pointer refers into
  // the controller's own list.
  const game::VoAchievement* OfType(int type) {
    for (const auto& a : AchievementsController::Instance().achievements)
      if (a.Param("type") == std::to_string(type)) return &a;
    return nullptr;
  }
  // Gives an empty string when there is no banner, so a comparison with an expected name fails
  // instead of crashing.
  static std::string ShownName() {
    AchievementBanner* b = AchievementBanner::Instance.Get();
    return b && b->nameText ? b->nameText->text : "";
  }
  static std::string ShownIcon() {
    AchievementBanner* b = AchievementBanner::Instance.Get();
    return b && b->icon && b->icon->sprite ? b->icon->sprite->name : "";
  }
};

TEST_F(AchievementBannerTest, AnUnlockShowsItsNameAndIconOnceThenLeaves) {
  StartGame();
  // The scripted service accepts reports only while signed in, and the banner follows an accepted
  // report.
  gameService->signedIn = true;
  Seconds(1);
  ASSERT_FALSE(AchievementBanner::Instance) << "nothing unlocked, nothing shown";
  const game::VoAchievement* shared = OfType(9);
  ASSERT_NE(shared, nullptr);
  // Meets the condition of the type 9 achievement directly, without going through the sharing
  // screen.
  prefs().SetInt(std::string(game::Constants::GAME_WAS_SHARED_KEY), 1);
  AchievementsController::Instance().CheckAchievements();
  Seconds(0.1);  // the service answers
  ASSERT_TRUE(AchievementBanner::Instance);
  EXPECT_EQ(ShownName(), shared->name);
  EXPECT_EQ(ShownIcon(), shared->Param("icon")) << "its own picture, found in the sheets";
  // The slide takes kSlideSeconds; the extra 0.2 lets it finish before the position is checked.
  Seconds(AchievementBanner::kSlideSeconds + 0.2);
  EXPECT_FLOAT_EQ(AchievementBanner::Instance->shown(), 1.0f) << "in place";
  eng::Text* caption = nullptr;
  // Matched by its own name and its parent's, since the scene may hold other texts called
  // "Caption".
  for (eng::Text* t : engine().world().FindObjectsOfType<eng::Text>())
    if (t->gameObject().name() == "Caption" && t->gameObject().parent() &&
        t->gameObject().parent()->name() == "Board")
      caption = t;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text, "Achievement unlocked");

  // A scene change and a paused clock do not hold it.
  eng::Time::SetTimeScale(0);
  engine().scenes().LoadScene(std::string(game::Constants::SCENE_ROOM_SELECTOR));
  ASSERT_TRUE(WaitForScene(std::string(game::Constants::SCENE_ROOM_SELECTOR)));
  EXPECT_TRUE(AchievementBanner::Instance);
  // A full showing is slide in, hold and slide out. Part of it has already passed, so waiting that
  // long again surely outlasts it, provided the banner ignores the time scale of 0.
  Seconds(AchievementBanner::kHoldSeconds + 2 * AchievementBanner::kSlideSeconds);
  eng::Time::SetTimeScale(1);
  EXPECT_FALSE(AchievementBanner::Instance) << "gone after its time";
  EXPECT_EQ(eng::FindObject("AchievementBanner"), nullptr);

  // Checked again, a marked achievement is not announced again.
  AchievementsController::Instance().CheckAchievements();
  Seconds(0.5);
  EXPECT_FALSE(AchievementBanner::Instance);
  // Counts over the whole test: both checks together logged the event once.
  EXPECT_EQ(EventCount("Got Achievement"), 1u);
}

TEST_F(AchievementBannerTest, UnlocksThatComeTogetherFollowOneAnother) {
  StartGame();
  gameService->signedIn = true;
  Seconds(1);
  // Calls the banner directly, without the service, so both requests are made before a single
  // frame runs and the second has to wait its turn.
  ASSERT_TRUE(AchievementBanner::Show("First", "ach_share"));
  ASSERT_TRUE(AchievementBanner::Show("Second", "ach_comeBack"));
  Frames(1);
  EXPECT_EQ(ShownName(), "First");
  // One whole showing plus 0.1 s ends the first banner and lands early in the second. The same
  // wait again ends the second, and with nothing left in line the banner must be gone.
  Seconds(AchievementBanner::kHoldSeconds + 2 * AchievementBanner::kSlideSeconds + 0.1);
  EXPECT_EQ(ShownName(), "Second");
  EXPECT_EQ(ShownIcon(), "ach_comeBack");
  Seconds(AchievementBanner::kHoldSeconds + 2 * AchievementBanner::kSlideSeconds + 0.1);
  EXPECT_FALSE(AchievementBanner::Instance);
}

// Checks the shipped achievement data against the sprite sheets. An empty icon name stops the
// test, while a missing sprite only records a failure, so one run lists every sprite that is
// absent.
TEST_F(AchievementBannerTest, EveryAchievementsIconIsInTheSheets) {
  StartGame();
  for (const auto& a : AchievementsController::Instance().achievements) {
    ASSERT_FALSE(a.Param("icon").empty()) << a.name;
    EXPECT_TRUE(eng::SpriteLibrary::Get().Find(a.Param("icon"))) << a.name << ": no sprite " << a.Param("icon");
  }
}

}  // namespace
}  // namespace menus_testing
