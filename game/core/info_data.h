#pragma once
// One line of the credits panel.
#include <string>

namespace game {

struct InfoData {
  std::string nameTemplate;  // which text template of the credits panel draws it
  std::string text;          // the localized line
  bool arial = false;        // drawn with the alternative font
};

}  // namespace game
