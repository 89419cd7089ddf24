// Every interface text of every screen and panel fits its rectangle in each language the game
// ships: laid out at the size it is drawn (shrunk, then wrapped where it must be), nothing
// spills out of its rectangle and no word is cut.
#include "menus_fixture.h"

#include "engine/scene/engine.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/constants.h"
#include "game/core/utils.h"
#include "game/services/achievements_controller.h"
#include "game/services/localization.h"
#include "game/ui/achievement_banner.h"
#include "game/ui/native_dialog_panel.h"
#include "platform/dialog.h"

namespace menus_testing {
namespace {

class TextsFit : public MenusTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    game::Localization::languageOverride = GetParam();
  }

  static std::string PathOf(const eng::SceneObject& o) {
    std::string path = o.name();
    for (const eng::SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
  }

  // Every text on screen now that does not fit, with where it is and what it needs.
  void ExpectAllFit(const std::string& screen, bool showsText = true) {
    int seen = 0;
    for (eng::Text* t : engine().world().FindObjectsOfType<eng::Text>()) {
      if (t->text.empty() || !t->enabled()) continue;
      ++seen;
      eng::Text::Fit fit = t->CurrentFit();
      eng::Rect r = eng::PlacementOf(t->gameObject()).rect;
      EXPECT_TRUE(fit.fits) << GetParam() << ", " << screen << ": " << PathOf(t->gameObject()) << " \"" << t->text
                            << "\" is " << fit.width << " x " << fit.height << " at size " << fit.fontSize << " in "
                            << r.w << " x " << r.h;
    }
    if (showsText) {
      EXPECT_GT(seen, 0) << screen << " shows no text";
    }
  }

  void ExpectPanelFits(const std::string& templatePath) {
    eng::SceneObject* panel = eng::Instantiate(templatePath);
    ASSERT_NE(panel, nullptr) << templatePath;
    Seconds(1);
    ExpectAllFit(templatePath);
    eng::Destroy(panel);
    Frames(1);
  }

  void ExpectSceneFits(const std::string& scene, bool showsText = true) {
    engine().scenes().LoadScene(scene);
    ASSERT_TRUE(WaitForScene(scene)) << scene;
    Seconds(1);
    ExpectAllFit(scene, showsText);
  }
};

TEST_P(TextsFit, EveryScreenAndPanel) {
  StartGame();
  Seconds(1);
  ExpectAllFit("main menu");
  ExpectPanelFits("ui/quitGameMessage");
  ExpectPanelFits("ui/optionsPanel");
  ExpectPanelFits("ui/achievementsPanel");

  // The cloud question, as the start-up asks it.
  platform::DialogRequest question;
  question.title = game::Utils::GetLocalizedString("_loc_cloudFoundChangesTitle").text;
  question.message = game::Utils::GetLocalizedString("_loc_cloudFoundChangesText").text;
  question.yesText = game::Utils::GetLocalizedString("_loc_cloudFoundChangesYesButton").text;
  question.noText = game::Utils::GetLocalizedString("_loc_cloudFoundChangesNoButton").text;
  question.note = game::Utils::GetLocalizedString("_loc_cloudFoundChangesNote").text;
  ASSERT_TRUE(game::NativeDialogPanel::Show(question));
  Seconds(1);
  ExpectAllFit("cloud question");
  game::NativeDialogPanel::Instance->No();
  Frames(2);

  // The unlock banner, with every achievement's name in it.
  const auto& all = game::AchievementsController::Instance().achievements;
  ASSERT_FALSE(all.empty());
  ASSERT_TRUE(game::AchievementBanner::Show(all[0].name, all[0].Param("icon")));
  Seconds(0.5);
  for (const auto& a : all) {
    game::AchievementBanner::Instance->nameText->text = a.name;
    ExpectAllFit("achievement banner");
  }
  Seconds(4);

  ExpectSceneFits(std::string(game::Constants::SCENE_ROOM_SELECTOR));
  ExpectSceneFits(std::string(game::Constants::SCENE_LEVEL_SELECTOR));
  ExpectSceneFits("1-1", false);  // a level's own screen may show no text at all
  ExpectPanelFits("ui/pauseMenu");
  ExpectPanelFits("ui/winPanel");
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, testing::Values("English", "Russian", "German", "French", "Spanish"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace menus_testing
