/*
 * Chooses the game's language, loads its XML table and looks texts up by key. The first
 * GetLocalizedString() triggers the load, which tries the chosen language and then English. The
 * table is shared static state, replaced only by one that parsed completely, so a broken resource
 * leaves it empty and lookups return the keys themselves.
 */
#include "game/services/localization.h"

#include <charconv>

#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/render/device_facts.h"
#include "engine/scene/engine.h"
#include "game/core/utils.h"

namespace game {

namespace {
constexpr std::string_view kEnglish = "English";
// An XML parser turns a literal newline inside an attribute into a space, so a table text carries
// this mark wherever ReplaceLineBreaks() is to put a line break.
constexpr std::string_view kLineBreakMark = "jopajopa";

std::string TableResource(std::string_view language) { return "localization/" + std::string(language) + ".xml"; }

std::string ReplaceLineBreaks(std::string text) {
  size_t pos = 0;
  while ((pos = text.find(kLineBreakMark, pos)) != std::string::npos) {
    text.replace(pos, kLineBreakMark.size(), "\n");
    // Continues after the one-character newline just inserted.
    pos += 1;
  }
  return text;
}

// A decimal number with "." as the separator, whatever the process's locale says.
std::optional<float> ParseSpacing(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars refuses a leading plus, so +1.5 is read as 1.5 only once the sign is removed.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters make the whole text invalid: 1.2x gives no value rather than 1.2.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

bool Localization::IsListedLanguage(std::string_view name) {
  // The null pointer serves only to select the enum by its type.
  for (const auto& e : TcEnumEntries(static_cast<LanguagesList*>(nullptr)))
    if (e.name == name) return true;
  return false;
}

std::string Localization::ChooseLanguage(std::string_view systemLanguage) {
  // The name System is refused even when the enum lists it, because it names no language with a
  // table of its own to load.
  if (!IsListedLanguage(systemLanguage) || systemLanguage == "System") return std::string(kEnglish);
  return std::string(systemLanguage);
}

std::string Localization::SystemLanguage() {
  // A non-empty override wins over the language the device reports.
  if (!languageOverride.empty()) return languageOverride;
  return eng::DeviceFacts::Get().systemLanguage;
}

std::optional<std::unordered_map<std::string, LocalizationItem>> Localization::ParseTable(std::string_view xml,
                                                                                        std::string_view file) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    eng::Log::Error(file, ": not a localization table (", parsed.description(), " at byte ", parsed.offset, ")");
    return std::nullopt;
  }
  std::unordered_map<std::string, LocalizationItem> table;
  for (pugi::xpath_node node : doc.select_nodes("//loc")) {
    pugi::xml_node loc = node.node();
    pugi::xml_attribute name = loc.attribute("name");
    pugi::xml_attribute text = loc.attribute("text");
    if (!name || !text) {
      eng::Log::Warn(file, ": a \"loc\" entry at byte ", loc.offset_debug(), " lacks \"name\" or \"text\", skipped");
      continue;
    }
    LocalizationItem item;
    if (pugi::xml_attribute spacing = loc.attribute("lineSpace")) {
      // A spacing that does not parse leaves the item's default in place, and the entry is still
      // stored with its text.
      if (auto v = ParseSpacing(spacing.value())) item.lineSpacing = *v;
      else eng::Log::Warn(file, ": \"", name.value(), "\" has a line spacing that is not a number: \"", spacing.value(), "\"");
    }
    item.text = ReplaceLineBreaks(text.value());
    // Only the attribute's presence counts, so a value of 0 also gives true.
    item.arial = static_cast<bool>(loc.attribute("arial"));
    // When a name occurs twice, the later entry replaces the earlier one.
    table[name.value()] = std::move(item);
  }
  return table;
}

// Emptying the optional, not just the map, makes the next GetLocalizedString() load again.
void Localization::ResetForTests() {
  table.reset();
  languageOverride.clear();
  Utils::appLanguage.clear();
}

void Utils::LoadLocalizationData() {
  // An empty table is put in place before anything can fail: GetLocalizedString() dereferences it
  // right after this call, and its presence keeps a failed load from being repeated at every
  // lookup.
  Localization::table.emplace();
  std::string language = Localization::ChooseLanguage(Localization::SystemLanguage());
  appLanguage = language;
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) return;
  auto& resources = engine->resources();
  // Reports failure for a resource that is absent, unreadable or malformed, without touching the
  // current table, so the caller can go on to the next language.
  auto load = [&](const std::string& lang) -> bool {
    std::string file = TableResource(lang);
    if (!resources.Exists(file)) return false;
    auto text = resources.LoadText(file);
    if (!text) return false;
    auto table = Localization::ParseTable(*text, file);
    if (!table) return false;
    Localization::table = std::move(*table);
    return true;
  };
  if (load(language)) return;
  if (language != kEnglish) {
    eng::Log::Warn("no usable localization table for ", language, ": the game is shown in English");
    // Set before the second attempt, so appLanguage says English even if that table fails too.
    appLanguage = std::string(kEnglish);
    if (load(appLanguage)) return;
  }
  eng::Log::Error("the localization table ", TableResource(kEnglish), " is missing or broken: texts show their keys");
}

LocalizationItem Utils::GetLocalizedString(std::string_view key) {
  if (!Localization::table) LoadLocalizationData();
  auto it = Localization::table->find(std::string(key));
  if (it != Localization::table->end()) return it->second;
  // An unknown key comes back as its own text, with line spacing 0 and no arial flag.
  return LocalizationItem{std::string(key), 0, false};
}

}  // namespace game
