#pragma once
// Put next to an interface text whose content is a localization key: the text is translated
// when it is created, and again by Localize() (which always looks the remembered key up, never
// the translated text).
#include <string>

#include "engine/scene/component.h"

namespace game {

class UITextLocalizator : public eng::Component {
 public:
  std::string oldText;  // the key

  void Awake() override;
  void Localize();

 private:
  bool remembered_ = false;
};

}  // namespace game
