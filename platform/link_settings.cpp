/*
 * Turns the "links" object of the settings document into four checked addresses and keeps them for
 * the whole process. Links() fills one cached value on first use, loading the document through the
 * running engine and passing it to ReadLinkSettings; later calls return that value until
 * ResetLinks() empties it. A setting that fails its check stays an empty string.
 */
#include "platform/link_settings.h"

#include <cctype>
#include <optional>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "platform/link_opener.h"

namespace platform {

namespace {

std::optional<LinkSettings>& Cache() {
  static std::optional<LinkSettings> links;
  return links;
}

bool IsWebAddress(const std::string& url) {
  // IsOpenableLink also accepts mailto addresses, which a page setting must not hold.
  return IsOpenableLink(url) && url.compare(0, 7, "mailto:") != 0 && url.compare(0, 7, "MAILTO:") != 0;
}

}  // namespace

bool IsPlainEmailAddress(const std::string& text) {
  size_t at = text.find('@');
  if (text.empty() || text.size() > 254 || at == 0 || at == std::string::npos || at != text.rfind('@')) return false;
  std::string domain = text.substr(at + 1);
  if (domain.size() < 3 || domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.')
    return false;
  // The unsigned type matters: isalnum is undefined for the negative values a plain char can hold.
  for (unsigned char c : text) {
    bool ok = std::isalnum(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '+';
    if (!ok) return false;
  }
  return true;
}

LinkSettings ReadLinkSettings(const nlohmann::json& settings, const std::string& file) {
  LinkSettings out;
  // contains() comes first because operator[] on a const object must not be given a missing key.
  const nlohmann::json* links = settings.is_object() && settings.contains("links") ? &settings["links"] : nullptr;
  if (!links || !links->is_object()) {
    eng::Log::Error(file, ": no \"links\" object: the game opens no pages");
    return out;
  }
  auto take = [&](const char* name, std::string& into, bool email) {
    auto it = links->find(name);
    std::string value = it != links->end() && it->is_string() ? it->get<std::string>() : "";
    bool ok = email ? IsPlainEmailAddress(value) : IsWebAddress(value);
    if (ok) into = value;
    else
      eng::Log::Error(file, ": links.", name, email ? " must be an e-mail address" : " must be an http or https address",
                      "; it is not opened");
  };
  take("publisherPage", out.publisherPage, false);
  take("privacyPolicy", out.privacyPolicy, false);
  take("storePage", out.storePage, false);
  take("feedbackAddress", out.feedbackAddress, true);
  return out;
}

const LinkSettings& Links() {
  auto& cache = Cache();
  if (!cache) {
    const char* file = "settings.json";
    std::string error;
    std::shared_ptr<const nlohmann::json> doc;
    if (eng::Engine* engine = eng::Engine::TryGet()) doc = engine->resources().LoadJson(file, &error);
    if (doc) cache = ReadLinkSettings(*doc, file);
    else {
      eng::Log::Error(error.empty() ? std::string("no settings.json: the game opens no pages") : error);
      // The empty result is cached too, so the document is not tried again until ResetLinks().
      cache = LinkSettings{};
    }
  }
  return *cache;
}

// Ends the life of the cached value: a reference from an earlier Links() must not be used
// afterwards.
void ResetLinks() { Cache().reset(); }

}  // namespace platform
