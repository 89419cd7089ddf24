// The game's own achievements screen and its two-button question, on their real templates.
#include <set>

#include "engine/render/sprite_sheet.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/core_fixture.h"
#include "game/services/achievements_controller.h"
#include "game/ui/achievements_panel.h"
#include "game/ui/native_dialog_panel.h"

namespace game_testing {
namespace {

using game::AchievementsPanel;
using game::NativeDialogPanel;

std::string TextOf(eng::SceneObject* row, const char* child) {
  eng::Transform* t = row->transform().Find(child);
  auto* text = t ? t->gameObject().GetComponent<eng::Text>() : nullptr;
  return text ? text->text : "<none>";
}

// activeSelf is the child's own flag and ignores hidden parents. A child that does not exist
// counts as not shown.
bool Shown(eng::SceneObject* row, const char* child) {
  eng::Transform* t = row->transform().Find(child);
  return t && t->gameObject().activeSelf();
}

class Panels : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The source content has no sprite sheets: stand-ins for the pictures the panels are made of.
    for (const char* name : {"panel_small", "panel_title", "btn_wideGreen", "btn_wideRed", "lock_small"})
      AddSprite(name);
    gameService->signInResult = platform::SignInResult::Failure;
    StartFromFirstScene();
    Frames(2);
    for (const auto& a : game::AchievementsController::Instance().achievements) AddSprite(a.Param("icon"));
  }
  void TearDown() override {
    GameTest::TearDown();
    eng::SpriteLibrary::Reset();
  }
  // An achievement without an icon gives an empty name, which is passed over so that no nameless
  // sprite is registered.
  static void AddSprite(const std::string& name) {
    if (name.empty()) return;
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    s->w = s->h = 8;
    eng::SpriteLibrary::Get().Add(s);
  }
  // Looks two levels down, for example row, "earned", "icon". It works on the hidden one of the
  // two children as well, because the search goes by name and not by visibility.
  static std::string IconOf(eng::SceneObject* row, const char* child) {
    eng::Transform* t = row->transform().Find(child);
    eng::Transform* icon = t ? t->Find("icon") : nullptr;
    auto* image = icon ? icon->gameObject().GetComponent<eng::Image>() : nullptr;
    return image && image->sprite ? image->sprite->name : "<none>";
  }
  void PressEscape() {
    eng::InputEvent e{eng::InputEvent::KeyDown};
    e.key = eng::Key::Escape;
    engine().InjectInput(e);
    eng::InputEvent up{eng::InputEvent::KeyUp};
    up.key = eng::Key::Escape;
    // The frame between press and release lets the game see the key as down before it goes up.
    Frames(1);
    engine().InjectInput(up);
  }
  // Rows destroyed by a page change may still hang under the parent for a while, so they are left
  // out. Callers run a frame after turning a page before they ask again.
  std::vector<eng::SceneObject*> Rows(AchievementsPanel& p) {
    std::vector<eng::SceneObject*> out;
    for (eng::Transform* t : p.rowsParent->transform().children())
      if (!t->gameObject().IsDestroyed()) out.push_back(&t->gameObject());
    return out;
  }
};

TEST_F(Panels, TheAchievementsScreenListsEveryAchievementPageByPage) {
  const auto& all = game::AchievementsController::Instance().achievements;
  // With five rows to a page, the paging part below needs at least a sixth achievement.
  ASSERT_GT(all.size(), 5u);
  // One granted on this machine, one the service has unlocked.
  prefs().SetInt("achaacha_" + all[0].id, 1);
  gameService->unlocked[all[1].id] = 100;

  AchievementsPanel* panel = AchievementsPanel::Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(AchievementsPanel::Instance.Get(), panel);
  EXPECT_EQ(AchievementsPanel::Open(), panel) << "a second open shows the same panel";
  // panel->rows covers the whole list, while Rows() below finds only the objects of the page on
  // show.
  ASSERT_EQ(panel->rows.size(), all.size());
  EXPECT_EQ(panel->earnedCount(), 2);
  EXPECT_EQ(panel->summaryText->text, "2 / " + std::to_string(all.size()));

  auto rows = Rows(*panel);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(TextOf(rows[0], "name"), all[0].name);
  EXPECT_EQ(TextOf(rows[0], "desc"), all[0].desc);
  EXPECT_TRUE(Shown(rows[0], "earned"));
  EXPECT_FALSE(Shown(rows[0], "locked"));
  EXPECT_TRUE(Shown(rows[1], "earned"));
  EXPECT_FALSE(Shown(rows[2], "earned"));
  EXPECT_TRUE(Shown(rows[2], "locked"));
  EXPECT_FALSE(panel->previousButton->interactable);
  // Each row shows its own achievement's icon, earned or locked.
  for (size_t i = 0; i < rows.size(); ++i) {
    // Both children carry the icon whichever of them is visible, so a row can switch state without
    // a new picture.
    EXPECT_EQ(IconOf(rows[i], "earned"), all[i].Param("icon")) << all[i].name;
    EXPECT_EQ(IconOf(rows[i], "locked"), all[i].Param("icon")) << all[i].name;
  }

  // Through every page to the last, which holds the rest.
  int pages = panel->pageCount();
  // Adding 4 rounds the division up: 10 achievements give 14 / 5 = 2 pages, 11 give 15 / 5 = 3.
  EXPECT_EQ(pages, static_cast<int>((all.size() + 4) / 5));
  // This makes pages + 1 calls where pages - 1 are enough, so the last two must leave the panel on
  // the last page.
  for (int i = 1; i < pages + 2; ++i) panel->NextPage();
  Frames(1);
  EXPECT_EQ(panel->page, pages - 1);
  EXPECT_EQ(panel->pageText->text, std::to_string(pages) + " / " + std::to_string(pages));
  rows = Rows(*panel);
  // With 11 achievements the third page holds 11 - 10 = 1 row; with 10 the second page is full,
  // and never empty.
  ASSERT_EQ(rows.size(), all.size() - 5u * (pages - 1));
  EXPECT_EQ(TextOf(rows.back(), "name"), all.back().name);
  EXPECT_FALSE(panel->nextButton->interactable);
  panel->PreviousPage();
  Frames(1);
  EXPECT_EQ(Rows(*panel).size(), 5u);

  // Escape closes it.
  PressEscape();
  Frames(2);
  EXPECT_FALSE(AchievementsPanel::Instance);
  EXPECT_EQ(eng::FindObject("AchievementsPanel"), nullptr);
}

TEST_F(Panels, EveryAchievementHasAnIconOfItsOwn) {
  std::set<std::string> icons;
  for (const auto& a : game::AchievementsController::Instance().achievements) {
    EXPECT_FALSE(a.Param("icon").empty()) << a.name << " has no icon";
    // insert reports false in second when the name is already in the set, which marks the later
    // achievement of a pair that shares an icon.
    EXPECT_TRUE(icons.insert(a.Param("icon")).second) << a.name << " shares its icon " << a.Param("icon");
  }
}

TEST_F(Panels, TheShowAchievementsButtonOpensTheScreenThroughTheGameService) {
  gameService->signedIn = true;
  game::GameManager::Instance().ShowAchievements();
  EXPECT_EQ(gameService->achievementsShown, 1);
  EXPECT_TRUE(AchievementsPanel::Instance);
}

TEST_F(Panels, TheQuestionCallsTheAskerBackAndSurvivesSceneChanges) {
  platform::DialogRequest q;
  q.title = "Saved progress found";
  q.message = "Play on with it?";
  q.yesText = "Yes";
  q.noText = "No";
  q.note = "No keeps this computer's progress";
  q.yesMethod = "iCloudMessageOk";
  q.noMethod = "iCloudMessageNo";
  // The answer goes to this object by method name: yesMethod or noMethod is called on it.
  q.target = &game::InitGame::Instance->gameObject();
  game::InGameDialogPresenter presenter;
  ASSERT_TRUE(presenter.Show(q));
  EXPECT_FALSE(presenter.Show(q)) << "one question at a time";
  NativeDialogPanel* panel = NativeDialogPanel::Instance.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->titleText->text, "Saved progress found");
  EXPECT_EQ(panel->messageText->text, "Play on with it?");
  EXPECT_EQ(panel->yesText->text, "Yes");
  EXPECT_EQ(panel->noText->text, "No");
  EXPECT_EQ(panel->noteText->text, "No keeps this computer's progress");

  // Escape does not dismiss it, and a scene change does not take it away.
  PressEscape();
  // The panel has to outlive the scene it was opened in, or the asker would never get an answer.
  engine().scenes().LoadScene(0);
  Frames(2);
  ASSERT_TRUE(NativeDialogPanel::Instance);

  eng::SceneObject* no = eng::FindObject("NoButton");
  ASSERT_NE(no, nullptr);
  // The click ends in iCloudMessageNo on InitGame, which logs and turns the switch off, as the
  // next lines check. The panel closes itself after that.
  no->GetComponent<eng::Button>()->Click();
  Frames(1);
  EXPECT_TRUE(eng::Log::Contains("icloud No pressed"));
  EXPECT_EQ(prefs().GetInt("CAN_SEND_ICLOUD_KEY"), 0);
  EXPECT_FALSE(NativeDialogPanel::Instance);
  EXPECT_EQ(eng::FindObject("NativeDialog"), nullptr);
}

}  // namespace
}  // namespace game_testing
