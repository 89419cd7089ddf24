#pragma once
// One row of the achievements table.
#include <map>
#include <string>

namespace game {

struct VoAchievement {
  std::string id;    // the platform's identifier ("idIos" on iPhone, "idAndroid" everywhere else)
  std::string name;  // shown in the achievements screen
  std::string desc;  // shown there too, and sent to analytics when the achievement is granted
  // Every attribute of the row but the two identifiers, by name ("name", "desc", "type", "room", …).
  std::map<std::string, std::string> parameters;

  // The attribute's text, or empty.
  std::string Param(const std::string& key) const {
    auto it = parameters.find(key);
    return it == parameters.end() ? std::string() : it->second;
  }
};

}  // namespace game
