// The rating prompt of a rate-me level on the shipped panels: the free bombs, the stars, the
// rate button that waits for a star, the store page or the feedback e-mail, and the thanks.
#include "e2e/level_scene_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/message_box_controller.h"
#include "game/ui/rating_panel_controller.h"
#include "platform/link_opener.h"
#include "platform/link_settings.h"

namespace e2e {
namespace {

class RatingPanel : public LevelScene {
 protected:
  void SetUp() override {
    LevelScene::SetUp();
    // The launcher records each address instead of opening it, so no browser or mail program
    // starts during the tests.
    platform::SetLinkLauncher([this](const std::string& url) {
      links.push_back(url);
      return pid_t{0};
    });
  }
  void TearDown() override {
    // The launcher holds a pointer to this fixture, so it has to be replaced before the fixture is
    // destroyed.
    platform::ResetLinkLauncher();
    LevelScene::TearDown();
  }
  // Wins the rate-me level and presses "next": the free bombs box is up.
  game::MessageBoxController* WinAndGoOn() {
    SceneOptions o;
    o.levelFields = {{"rateMeLevel", true}};
    Load(o);
    Seconds(1);
    // The monster's death is reported directly, so the win needs no shot.
    level()->_DeadMonster(nullptr);
    Seconds(1.6);
    ClickAt({100, 400});
    Seconds(2);
    // The notification is posted by hand in place of a click on the win panel's button.
    game::NotificationCenter::getI().postNotification(game::Constants::NEXT_LEVEL_NOTIFY, nullptr);
    Frames(30);
    return engine().world().FindObjectOfType<game::MessageBoxController>();
  }
  // Looked up afresh on each call, so it gives null once the panel is gone.
  game::RatingPanelController* rating() { return engine().world().FindObjectOfType<game::RatingPanelController>(); }
  int StarsShown() {
    int n = 0;
    for (auto& s : rating()->starsArray) n += s->activeSelf();
    return n;
  }
  static size_t AnalyticsCount(const std::string& name) {
    size_t n = 0;
    for (const auto& e : platform::Analytics::Get().events()) n += e.name == name;
    return n;
  }
  std::vector<std::string> links;
};

TEST_F(RatingPanel, TheRateButtonWaitsForAStarAndTheLastChoiceCounts) {
  game::MessageBoxController* bombs = WinAndGoOn();
  ASSERT_NE(bombs, nullptr);
  // Only the number is looked for, which leaves the wording of the message free to change.
  EXPECT_NE(bombs->messageText->text.find("50"), std::string::npos) << bombs->messageText->text;
  ClickOn("OkButton");
  Frames(30);
  ASSERT_NE(rating(), nullptr);
  EXPECT_EQ(manager().gameState, game::GameState::RATING);
  EXPECT_EQ(StarsShown(), 0);
  EXPECT_FALSE(rating()->rateMeButton->interactable);
  EXPECT_FLOAT_EQ(rating()->reteMeButtonImage->color.a, 0.3f);
  EXPECT_FLOAT_EQ(rating()->rateMeText->color.a, 0.3f);
  // The disabled button is clicked all the same, to show that the lock stops the action and is not
  // just a faded look.
  ClickOn("RateButton");
  EXPECT_EQ(AnalyticsCount("Rated with 0 stars"), 0u);
  EXPECT_TRUE(links.empty()) << "no star, no rating";

  ClickOn("Star2");
  // Going from five stars back to two shows that a later, lower choice replaces a higher one: the
  // count falls from 5 to 2.
  ClickOn("Star5");
  EXPECT_EQ(StarsShown(), 5);
  ClickOn("Star2");
  EXPECT_EQ(StarsShown(), 2);
  EXPECT_TRUE(rating()->rateMeButton->interactable);
  EXPECT_FLOAT_EQ(rating()->reteMeButtonImage->color.a, 1);
  EXPECT_TRUE(engine().tweens().IsRunning(&rating()->rateMeButton->gameObject(), "shakePlusTween"));
}

TEST_F(RatingPanel, FewStarsAskForAMailAndThankAtOnceThenTheNextLevelFollows) {
  ASSERT_NE(WinAndGoOn(), nullptr);
  ClickOn("OkButton");
  Frames(30);
  ClickOn("Star2");
  ClickOn("RateButton");
  Frames(30);
  EXPECT_EQ(AnalyticsCount("Rated with 2 stars"), 1u);
  ASSERT_EQ(links.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(links[0].rfind("mailto:", 0), 0u) << links[0];
  // The expected link is built with a dummy address and cut after 12 characters, 7 for "mailto:"
  // and 5 for the address. What remains is the subject part, so the check does not depend on the
  // real address.
  EXPECT_NE(links[0].find(platform::MailtoLink("x@y.z", game::RatingPanelController::FeedbackSubject()).substr(12)),
            std::string::npos)
      << links[0];
  EXPECT_EQ(rating(), nullptr) << "the thanks replace the panel";
  auto* thanks = engine().world().FindObjectOfType<game::MessageBoxController>();
  ASSERT_NE(thanks, nullptr);
  // The flag must be set while the thanks are still open, not only when they are closed.
  EXPECT_EQ(prefs().GetInt(game::Constants::RATING_WAS_SHOWED_KEY), 1);
  ClickOn("OkButton");
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2) << "closing the thanks goes on";
}

TEST_F(RatingPanel, ManyStarsOpenTheStorePageAndTheThanksComeWithoutAReturnToTheGame) {
  ASSERT_NE(WinAndGoOn(), nullptr);
  ClickOn("OkButton");
  Frames(30);
  ClickOn("Star4");
  ClickOn("RateButton");
  Frames(30);
  EXPECT_EQ(AnalyticsCount("Rated with 4 stars"), 1u);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], platform::Links().storePage);
  EXPECT_FALSE(level()->returnInGameToShowThanksForRating) << "thanked already";
  // Nothing here imitates leaving the game and coming back, so the thanks must appear by
  // themselves within the 30 frames.
  EXPECT_NE(engine().world().FindObjectOfType<game::MessageBoxController>(), nullptr);
}

TEST_F(RatingPanel, ClosingThePanelGoesToTheNextLevelWithoutARating) {
  ASSERT_NE(WinAndGoOn(), nullptr);
  ClickOn("OkButton");
  Frames(30);
  // A star is chosen but the rate button is not pressed, so the choice alone must neither count as
  // a rating nor open a link.
  ClickOn("Star3");
  ClickOn("CloseButton");
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  EXPECT_EQ(AnalyticsCount("Rated with 3 stars"), 0u);
  EXPECT_TRUE(links.empty());
}

}  // namespace
}  // namespace e2e
