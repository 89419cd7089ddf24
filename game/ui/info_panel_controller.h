#pragma once
// The credits: the lines the manager read from the credits text at start-up, stacked top to
// bottom without gaps, rolling up slowly from 4 s after the panel opens and starting again from
// below once the last line has passed the top. A click pauses and resumes the roll; Escape (from
// half a second on) or the close button closes the panel through the main menu.
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "game/ui/panel_base.h"

namespace eng {
class RectTransform;
}

namespace game {

struct InfoData;

class InfoPanelController : public PanelBase {
 public:
  // ---- Set in the scene -----------------------------------------------------------------------
  eng::TemplateRef titleBigTemplate;
  eng::TemplateRef titleTemplate;
  eng::TemplateRef subTitleTemplate;
  eng::TemplateRef textTemplate;
  eng::TemplateRef linkTemplate;  // also every style the others do not name
  eng::Handle<eng::RectTransform> parentForText;  // holds the lines and rolls

  static constexpr float _speedScrolling = 40;  // canvas units a second
  static constexpr float kScrollDelay = 4;
  static constexpr float kBackKeyDelay = 0.5f;

  // ---- State ----------------------------------------------------------------------------------
  eng::Vec3 _initPosition{0, 0, 0};  // where the next line goes: after the build, the bottom of the last
  bool _isScrolling = false;
  bool _wasStarted = false;
  bool canUseBackButton = false;
  float _frontierForScroll = 0;

  void Start() override;
  void Update() override;
  void BackPuttonPressed() override { CloseInfoPanel(); }
  // Bound to the close button.
  void CloseInfoPanel();

 private:
  void AddLine(const InfoData& line);
  const eng::TemplateRef& TemplateFor(const std::string& style) const;
  void _StartScroll();
  bool _closed = false;
};

}  // namespace game
