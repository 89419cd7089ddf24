#pragma once
// Translated texts: one XML table per language ("localization/<Language>"), chosen once from the
// system language (or --lang), English when the language is not one the game lists or ships.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/field_codec.h"

namespace game {

enum class LanguagesList {
  System = 0,
  English = 1,
  Russian = 2,
  German = 3,
  French = 4,
  Spanish = 5,
  Italian = 6,
  Japanese = 7,
  Korean = 8,
  ChineseSimplified = 9,
  ChineseTraditional = 10,
  Dutch = 11,
  Turkish = 12,
  Arabic = 13,
  Portuguese = 14,
};
TC_ENUM_NAMES(LanguagesList, {"System", LanguagesList::System}, {"English", LanguagesList::English},
              {"Russian", LanguagesList::Russian}, {"German", LanguagesList::German},
              {"French", LanguagesList::French}, {"Spanish", LanguagesList::Spanish},
              {"Italian", LanguagesList::Italian}, {"Japanese", LanguagesList::Japanese},
              {"Korean", LanguagesList::Korean}, {"ChineseSimplified", LanguagesList::ChineseSimplified},
              {"ChineseTraditional", LanguagesList::ChineseTraditional}, {"Dutch", LanguagesList::Dutch},
              {"Turkish", LanguagesList::Turkish}, {"Arabic", LanguagesList::Arabic},
              {"Portuguese", LanguagesList::Portuguese})

struct LocalizationItem {
  std::string text;         // line breaks included
  float lineSpacing = 0;    // 0: the text keeps its own spacing
  bool arial = false;       // shown in the alternative font
};

class Localization {
 public:
  // Whether the name is one of LanguagesList's.
  static bool IsListedLanguage(std::string_view name);
  // The language to use for a system language name: itself when listed, else English.
  static std::string ChooseLanguage(std::string_view systemLanguage);
  // Parses a table; entries without "name" or "text" are skipped with a log line naming `file`.
  static std::optional<std::unordered_map<std::string, LocalizationItem>> ParseTable(std::string_view xml,
                                                                                  std::string_view file);

  // The language asked for on the command line (empty: the system's).
  static inline std::string languageOverride;
  // The system language used when no device facts are at hand.
  static std::string SystemLanguage();

  // The loaded table (empty until the first load).
  static inline std::optional<std::unordered_map<std::string, LocalizationItem>> table;
  // Forgets the table, the language and the override (tests only).
  static void ResetForTests();
};

}  // namespace game
