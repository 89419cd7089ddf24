/*
 * Lists the achievements as pages of rows built from a template. Open refreshes the panel held in
 * Instance or instantiates a new one, whose Awake registers it there. Refresh takes a new snapshot
 * of the rows, pulls the page number back into range and calls ShowPage, which destroys the rows
 * on display and builds those of the current page. Turning a page only rebuilds from the snapshot,
 * so a change in what is earned appears at the next Refresh.
 */
#include "game/ui/achievements_panel.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/render/sprite_sheet.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/services/achievements_controller.h"
#include "platform/services.h"

namespace game {

TC_REGISTER_COMPONENT(AchievementsPanel) {
  t.Field("rowsParent", &AchievementsPanel::rowsParent)
      .Field("rowTemplate", &AchievementsPanel::rowTemplate)
      .Field("summaryText", &AchievementsPanel::summaryText)
      .Field("pageText", &AchievementsPanel::pageText)
      .Field("previousButton", &AchievementsPanel::previousButton)
      .Field("nextButton", &AchievementsPanel::nextButton)
      .Field("rowsPerPage", &AchievementsPanel::rowsPerPage)
      .Field("rowSpacing", &AchievementsPanel::rowSpacing)
      .Method("NextPage", &AchievementsPanel::NextPage)
      .Method("PreviousPage", &AchievementsPanel::PreviousPage)
      .Method("Close", &AchievementsPanel::Close);
}

namespace {

void SetText(eng::SceneObject* row, const char* child, const std::string& text) {
  if (eng::Transform* t = row->transform().Find(child))
    if (auto* label = t->gameObject().GetComponent<eng::Text>()) label->text = text;
}

void SetShown(eng::SceneObject* row, const char* child, bool shown) {
  if (eng::Transform* t = row->transform().Find(child)) t->gameObject().SetActive(shown);
}

// Expects an object "icon" under the named child and does nothing without it. An empty or unknown
// sprite name clears the image and logs a warning.
void SetIcon(eng::SceneObject* row, const char* child, const std::string& sprite) {
  eng::Transform* t = row->transform().Find(child);
  eng::Transform* icon = t ? t->Find("icon") : nullptr;
  auto* image = icon ? icon->gameObject().GetComponent<eng::Image>() : nullptr;
  if (!image) return;
  image->sprite = sprite.empty() ? eng::SpriteRef{} : eng::SpriteLibrary::Get().Find(sprite);
  if (!image->sprite) eng::Log::Warn("achievements: no icon \"", sprite, "\"");
}

}  // namespace

AchievementsPanel* AchievementsPanel::Open() {
  if (AchievementsPanel* open = Instance.Get()) {
    open->Refresh();
    return open;
  }
  eng::SceneObject* made = eng::Instantiate(std::string(kTemplate));
  AchievementsPanel* panel = made ? made->GetComponentInChildren<AchievementsPanel>(true) : nullptr;
  if (!panel) {
    eng::Log::Error("the achievements screen cannot be shown: template ", kTemplate, " has no AchievementsPanel");
    if (made) eng::Destroy(made);
    return nullptr;
  }
  return panel;
}

std::vector<AchievementsPanel::Row> AchievementsPanel::CurrentRows() {
  std::vector<Row> out;
  platform::GameService& service = platform::Services::gameService();
  for (const VoAchievement& a : AchievementsController::Instance().achievements)
    out.push_back({a.name, a.desc, a.Param("icon"), service.IsAchievementUnlocked(a.id) || AchievementsController::IsMarked(a)});
  return out;
}

int AchievementsPanel::pageCount() const {
  int per = std::max(1, rowsPerPage);
  // Rounds up: 11 rows at 5 a page give 15 / 5 = 3. An empty table still counts as one page, which
  // keeps the clamp in Refresh valid.
  return std::max(1, (static_cast<int>(rows.size()) + per - 1) / per);
}

int AchievementsPanel::earnedCount() const {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.earned; }));
}

void AchievementsPanel::Awake() {
  // Set before the rows are built; Open relies on this to find the panel next time.
  Instance = this;
  Refresh();
}

void AchievementsPanel::OnDestroy() {
  // Leaves the handle alone when it already points at another panel.
  if (Instance.Get() == this) Instance.Reset();
}

void AchievementsPanel::Update() {
  if (eng::Input::GetKeyDown(eng::Key::Escape)) Close();
  else if (eng::Input::GetKeyDown(eng::Key::Right)) NextPage();
  else if (eng::Input::GetKeyDown(eng::Key::Left)) PreviousPage();
}

void AchievementsPanel::Refresh() {
  rows = CurrentRows();
  // The new snapshot may have fewer pages: index 3 becomes 1 when only two are left.
  page = std::clamp(page, 0, pageCount() - 1);
  if (auto* summary = summaryText.Get())
    summary->text = std::to_string(earnedCount()) + " / " + std::to_string(rows.size());
  ShowPage();
}

void AchievementsPanel::NextPage() {
  if (page + 1 >= pageCount()) return;
  ++page;
  ShowPage();
}

void AchievementsPanel::PreviousPage() {
  if (page == 0) return;
  --page;
  ShowPage();
}

void AchievementsPanel::Close() {
  // A second request, such as Escape and the close button together, does nothing.
  if (closing_) return;
  closing_ = true;
  // Released now, so an Open after this builds a new panel rather than refreshing the one being
  // destroyed.
  if (Instance.Get() == this) Instance.Reset();
  // The panel's whole tree goes: its top object is the canvas it was made from.
  eng::SceneObject* top = &gameObject();
  while (top->parent()) top = top->parent();
  eng::Destroy(top);
}

void AchievementsPanel::ShowPage() {
  // Rows are held by handle, so one that is already gone is skipped.
  for (auto& shown : shownRows_)
    if (eng::SceneObject* o = shown.Get()) eng::Destroy(o);
  shownRows_.clear();
  if (auto* p = pageText.Get()) p->text = std::to_string(page + 1) + " / " + std::to_string(pageCount());
  if (auto* prev = previousButton.Get()) prev->interactable = page > 0;
  if (auto* next = nextButton.Get()) next->interactable = page + 1 < pageCount();
  eng::SceneObject* parent = rowsParent.Get();
  // Comes after the page text and buttons are updated, so these stay right even when no rows can
  // be built.
  if (!parent || rowTemplate.empty()) return;
  int per = std::max(1, rowsPerPage);
  // Page index 2 at 5 a page starts at row 10; with 11 rows `last` is 11, so a single row is made.
  int first = page * per;
  int last = std::min(static_cast<int>(rows.size()), first + per);
  for (int i = first; i < last; ++i) {
    eng::SceneObject* row = eng::Instantiate(rowTemplate, std::nullopt, parent);
    if (!row) return;
    row->SetName("row " + std::to_string(i + 1));
    // Offsets restart on each page: with a spacing of 92 the third row sits at -184.
    if (auto* rt = row->GetComponent<eng::RectTransform>())
      rt->SetAnchoredPosition({0, -rowSpacing * static_cast<float>(i - first)});
    SetText(row, "name", rows[i].name);
    SetText(row, "desc", rows[i].desc);
    // Both variants get the icon, then just the one matching the earned state is shown.
    SetIcon(row, "earned", rows[i].icon);
    SetIcon(row, "locked", rows[i].icon);
    SetShown(row, "earned", rows[i].earned);
    SetShown(row, "locked", !rows[i].earned);
    shownRows_.emplace_back(row);
  }
}

}  // namespace game
