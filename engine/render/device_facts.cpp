/*
 * Collects facts about the machine and window: sizes, texture limit, memory and language. Get
 * returns the override whole if one is set, and otherwise puts the answer together from the
 * engine's screen state, the limit stored by the renderer and two system probes. Screen sizes are
 * read afresh on each such call, while memory and language are probed once and kept. Text parsing
 * is separate from reading the system, so it can be run on any string.
 */
#include "engine/render/device_facts.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/scene/engine.h"

namespace eng {

namespace {
std::optional<DeviceFacts>& Overridden() {
  static std::optional<DeviceFacts> facts;
  return facts;
}
int g_rendererMaxTexture = 0;

struct LanguageName {
  const char* code;
  const char* name;
};
// Language codes (ISO 639-1) and the names the game's tables use.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
    {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"},
    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
};

std::string SystemLocale() {
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // Copied before SDL_free, because the strings are released with the list.
    std::string first = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    if (!first.empty()) return first;
  }
  // LC_ALL comes first because it overrides the other two; an empty variable counts as unset.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
}

int SystemMemoryMB() {
  std::ifstream in("/proc/meminfo");
  if (!in) return 0;
  std::stringstream s;
  s << in.rdbuf();
  return DeviceFacts::MemoryMBFromMeminfo(s.str());
}
}  // namespace

std::string DeviceFacts::LanguageFromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    // Only the leading letters count, so "pt_BR.UTF-8" gives "pt" and Portuguese. "C" or an empty
    // locale matches no entry and ends as English.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& l : kLanguages)
    if (code == l.code) return l.name;
  return "English";
}

int DeviceFacts::MemoryMBFromMeminfo(std::string_view text) {
  size_t at = text.find("MemTotal:");
  if (at == std::string_view::npos) return 0;
  // Skips the nine characters of "MemTotal:".
  at += 9;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long long kb = 0;
  bool any = false;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    kb = kb * 10 + (text[at++] - '0');
    any = true;
    // Gives up on absurdly long numbers before kb * 10 can overflow.
    if (kb > (1LL << 50)) return 0;
  }
  // The figure is in kB, so 16384000 gives 16000; a label without digits gives 0, as a missing one
  // does.
  return any ? static_cast<int>(kb / 1024) : 0;
}

void DeviceFacts::SetRendererMaxTextureSize(int size) { g_rendererMaxTexture = size; }

void DeviceFacts::Override(const DeviceFacts& facts) { Overridden() = facts; }
void DeviceFacts::ClearOverride() { Overridden().reset(); }

DeviceFacts DeviceFacts::Get() {
  if (Overridden()) return *Overridden();
  DeviceFacts f;
  if (Engine* e = Engine::TryGet()) {
    const ScreenState& s = e->screen();
    f.screenWidth = s.width;
    f.screenHeight = s.height;
    f.displayWidth = s.displayWidth;
    f.displayHeight = s.displayHeight;
  }
  // Until the renderer has stored a positive limit, 16384 is assumed.
  f.maxTextureSize = g_rendererMaxTexture > 0 ? g_rendererMaxTexture : 16384;
  // Function statics are set by the first call that finds no override, so later changes to the
  // locale variables have no effect.
  static const int memory = SystemMemoryMB();
  static const std::string language = LanguageFromLocale(SystemLocale());
  f.systemMemoryMB = memory;
  f.systemLanguage = language;
  f.platformName = "Linux";
#ifdef TC_VERSION
  f.appVersion = TC_VERSION;
#endif
  return f;
}

}  // namespace eng
