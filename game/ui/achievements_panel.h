#pragma once
// The achievements screen of the desktop game service: a panel over the current screen listing
// every achievement of the table, page by page, with its name, its description and whether it
// has been earned. Escape or the close button closes it.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"

namespace eng {
class Text;
class Button;
}  // namespace eng

namespace game {

class AchievementsPanel : public eng::Component {
 public:
  // The open panel, or empty.
  static inline eng::Handle<AchievementsPanel> Instance;
  // Opens the panel (from the template "ui/achievementsPanel"), or brings the open one up to
  // date; null (logged) when the template cannot be made.
  static AchievementsPanel* Open();
  static constexpr const char* kTemplate = "ui/achievementsPanel";

  struct Row {
    std::string name;
    std::string desc;
    std::string icon;  // sprite name
    bool earned = false;
  };
  // Every achievement of the table in table order: earned when the game service has it as
  // unlocked or this machine holds its granted mark.
  static std::vector<Row> CurrentRows();

  // ---- Set in the template ------------------------------------------------------------------
  eng::Handle<eng::SceneObject> rowsParent;  // the rows of a page go under it, top to bottom
  eng::TemplateRef rowTemplate;              // a row: children "name", "desc" (texts), "earned", "locked" (each with an image "icon")
  eng::Handle<eng::Text> summaryText;  // "earned / total"
  eng::Handle<eng::Text> pageText;     // "page / pages"
  eng::Handle<eng::Button> previousButton;
  eng::Handle<eng::Button> nextButton;
  int rowsPerPage = 5;
  float rowSpacing = 92;  // canvas units from one row's top to the next

  // ---- State ----------------------------------------------------------------------------------
  std::vector<Row> rows;
  int page = 0;
  int pageCount() const;
  int earnedCount() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Refresh();
  void NextPage();
  void PreviousPage();
  void Close();

 private:
  void ShowPage();
  std::vector<eng::Handle<eng::SceneObject>> shownRows_;
  bool closing_ = false;
};

}  // namespace game
