/*
 * Swaps the key held in a text component for its translation. Whichever of Awake and Localize
 * first finds the text stores the key, and each lookup uses that stored copy.
 */
#include "game/services/ui_text_localizator.h"

#include "engine/scene/reflection.h"
#include "engine/ui/text.h"
#include "game/core/init_game.h"
#include "game/core/utils.h"

namespace game {

TC_REGISTER_COMPONENT(UITextLocalizator) { t.Method("Localize", &UITextLocalizator::Localize); }

void UITextLocalizator::Awake() {
  if (auto* text = GetComponent<eng::Text>()) {
    oldText = text->text;
    remembered_ = true;
  }
  Localize();
}

void UITextLocalizator::Localize() {
  auto* text = GetComponent<eng::Text>();
  if (!text) return;
  // Covers a call that comes before Awake, or a text that was absent then.
  if (!remembered_) {
    oldText = text->text;
    remembered_ = true;
  }
  LocalizationItem item = Utils::GetLocalizedString(oldText);
  if (item.lineSpacing != 0) text->lineSpacing = item.lineSpacing;
  text->text = item.text;
  // A text without the mark keeps whatever font it has.
  if (item.arial && InitGame::Instance) text->font = InitGame::Instance->arialFont;
}

}  // namespace game
