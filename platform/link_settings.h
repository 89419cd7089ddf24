#pragma once
// The addresses the game opens, from "links" in the content's settings.json:
//   {"links": {"publisherPage": "https://…", "privacyPolicy": "https://…", "storePage": "https://…",
//              "feedbackAddress": "name@domain"}}
// A page must be an http or https address, the feedback address a plain e-mail address; anything
// else is left empty with a log line naming the file and the setting, and is then never opened.
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

struct LinkSettings {
  std::string publisherPage;
  std::string privacyPolicy;
  std::string storePage;
  std::string feedbackAddress;
};

LinkSettings ReadLinkSettings(const nlohmann::json& settings, const std::string& file);

// The running game's addresses, read once from settings.json of the engine's content folder.
const LinkSettings& Links();
// Forgets them, so that the next Links() reads again (tests).
void ResetLinks();

// Whether the text is a plain e-mail address (local part, "@", a domain with a dot; no spaces,
// no "?", "&", "%" or other characters that would change a mailto link).
bool IsPlainEmailAddress(const std::string& text);

}  // namespace platform
