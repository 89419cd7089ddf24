// Localization: the language choice and its fallbacks, the table format, lookups, scene texts,
// the shipped tables and the credits built from them.
#include <set>

#include <pugixml.hpp>

#include "engine/ui/text.h"
#include "game/core/core_fixture.h"
#include "game/core/utils.h"
#include "game/services/ui_text_localizator.h"

namespace game_testing {
namespace {

using game::Localization;
using game::Utils;

// Follows a text from the device's language to the screen: a language is chosen, its table loaded,
// a key looked up, and the entry's text, spacing and font put on a scene's Text. Most tests write
// small tables of their own into a temporary content folder, so the table has to be loaded after
// they are written. The shipped tables are checked separately, straight from the source content,
// and the credits test runs a whole start in Russian. Language names must match exactly: "german"
// in lower case falls back to English.
TEST(Language, UnlistedLanguagesFallBackToEnglish) {
  const std::pair<const char*, const char*> table[] = {{"German", "German"}, {"Russian", "Russian"},
                                                       {"Polish", "English"}, {"System", "English"},
                                                       {"", "English"},       {"german", "English"},
                                                       {"ChineseSimplified", "ChineseSimplified"}};
  for (auto [system, chosen] : table) EXPECT_EQ(Localization::ChooseLanguage(system), chosen) << system;
}

// Each entry serves one case: one nested in a group, one with a valid spacing, one with the font
// mark, one with neither, and three malformed or foreign ones. The marker "jopajopa" inside a text
// becomes a line break.
const char* kEnglish = R"(<?xml version="1.0"?>
<localization>
  <group>
    <loc name="two" text="firstjopajopasecond"/>
  </group>
  <loc name="spaced" text="Spaced" lineSpace="0.8"/>
  <loc name="alt" text="Alternative" arial="yes"/>
  <loc name="plain" text="Plain"/>
  <loc name="comma" text="Comma" lineSpace="0,8"/>
  <loc text="no name"/>
  <other name="ignored" text="x"/>
</localization>)";
// Shares the key "plain" with the English table but has another text for it, so a lookup shows
// which table is loaded.
const char* kGerman = R"(<localization><loc name="plain" text="Schlicht"/></localization>)";

class Localized : public GameTest {
 protected:
  // Discards the running engine and starts one on content in the temporary folder, then removes
  // the tables that came with it, so only those passed in exist. With an empty list there is no
  // localization folder at all. Call it before starting the game, since whatever the old engine
  // held is gone.
  void UseTables(std::vector<std::pair<std::string, std::string>> tables) {
    engine_.reset();
    StartEngine(MakeContent(dir_, {}));
    std::filesystem::remove_all(dir_.path() / "content/localization");
    for (auto& [name, text] : tables) dir_.Write("content/localization/" + name + ".xml", text);
  }
  void SpeakLanguage(const std::string& name) {
    // Starts from the current facts and changes the language alone, so everything else about the
    // device stays as it was.
    eng::DeviceFacts facts = eng::DeviceFacts::Get();
    facts.systemLanguage = name;
    eng::DeviceFacts::Override(facts);
  }
  testing_support::TempDir dir_;
};

TEST_F(Localized, TheTableGivesTextsSpacingsAndFontMarks) {
  UseTables({{"English", kEnglish}});
  Utils::LoadLocalizationData();
  EXPECT_EQ(Utils::appLanguage, "English");
  EXPECT_EQ(Utils::GetLocalizedString("two").text, "first\nsecond");
  EXPECT_FLOAT_EQ(Utils::GetLocalizedString("spaced").lineSpacing, 0.8f);
  // Zero means that the entry sets no spacing. The malformed "0,8" ends up the same way, with a
  // log line to tell the two apart.
  EXPECT_EQ(Utils::GetLocalizedString("plain").lineSpacing, 0.0f);
  EXPECT_TRUE(Utils::GetLocalizedString("alt").arial);
  EXPECT_FALSE(Utils::GetLocalizedString("plain").arial);
  EXPECT_EQ(Utils::GetLocalizedString("comma").lineSpacing, 0.0f) << "the decimal separator is a point";
  EXPECT_TRUE(eng::Log::Contains("\"comma\" has a line spacing that is not a number"));
  EXPECT_TRUE(eng::Log::Contains("lacks \"name\" or \"text\""));
  // The element holding this name is not a "loc", so the table never takes it in and the lookup
  // returns the key with default spacing and font.
  game::LocalizationItem missing = Utils::GetLocalizedString("ignored");
  EXPECT_EQ(missing.text, "ignored") << "a missing key shows itself";
  EXPECT_EQ(missing.lineSpacing, 0.0f);
  EXPECT_FALSE(missing.arial);
}

TEST_F(Localized, TheSystemLanguageAndTheCommandLinePickTheTable) {
  UseTables({{"English", kEnglish}, {"German", kGerman}});
  SpeakLanguage("German");
  EXPECT_EQ(Utils::GetLocalizedString("plain").text, "Schlicht") << "the first lookup loads the table";
  EXPECT_EQ(Utils::appLanguage, "German");
  // The override wins over the system language, which is still German here. The table is loaded
  // again explicitly so that the new choice takes effect.
  Localization::languageOverride = "English";
  Utils::LoadLocalizationData();
  EXPECT_EQ(Utils::GetLocalizedString("plain").text, "Plain");
}

TEST_F(Localized, ALanguageThatIsNotShippedIsShownInEnglish) {
  UseTables({{"English", kEnglish}, {"German", kGerman}});
  // Italian is a listed language whose table is absent here, while Polish is not listed at all.
  // The order matters: the log is cleared on each pass, so after the loop it holds only the Polish
  // run, which is what the next check reads.
  for (const char* language : {"Italian", "Polish"}) {
    SpeakLanguage(language);
    eng::Log::ClearMemory();
    Utils::LoadLocalizationData();
    EXPECT_EQ(Utils::appLanguage, "English") << language;
    EXPECT_EQ(Utils::GetLocalizedString("plain").text, "Plain") << language;
  }
  EXPECT_FALSE(eng::Log::Contains("Polish")) << "an unlisted language is English without a word";
  SpeakLanguage("Italian");
  Utils::LoadLocalizationData();
  EXPECT_TRUE(eng::Log::Contains("no usable localization table for Italian"));
}

TEST_F(Localized, ABrokenTableFallsBackToEnglish) {
  // The German table breaks off inside an attribute, so the file exists but cannot be parsed.
  // English must then be loaded in full, not just reported as the language.
  UseTables({{"English", kEnglish}, {"German", "<localization><loc name="}});
  SpeakLanguage("German");
  Utils::LoadLocalizationData();
  EXPECT_EQ(Utils::appLanguage, "English");
  EXPECT_EQ(Utils::GetLocalizedString("plain").text, "Plain");
}

TEST_F(Localized, WithNoTableAtAllTextsShowTheirKeys) {
  UseTables({});
  EXPECT_EQ(Utils::GetLocalizedString("plain").text, "plain");
  EXPECT_TRUE(eng::Log::Contains("texts show their keys"));
}

class SceneTexts : public Localized {
 protected:
  void SetUp() override {
    Localized::SetUp();
    // Comes before the start of the game because UseTables replaces the engine.
    UseTables({{"English", kEnglish}});
    gameService->signInResult = platform::SignInResult::Failure;
    StartFromFirstScene();
    // Set after the start, when the root object exists, and given a name of its own so that a
    // switched font can be recognised.
    game::InitGame::Instance->arialFont = eng::FontRef{"alternative"};
  }
  eng::Text* MakeText(const std::string& key, float spacing, const std::string& font) {
    auto* obj = eng::SceneObject::Create("Text");
    // The object stays inactive until everything is set, so the localizator does its work at
    // SetActive(true), with the key, the spacing and the font already in place.
    obj->SetActive(false);
    auto* text = obj->AddComponent<eng::Text>();
    // The key travels in the text field itself; the localizator keeps it in oldText and overwrites
    // the field with the translation.
    text->text = key;
    text->lineSpacing = spacing;
    text->font = eng::FontRef{font};
    obj->AddComponent<game::UITextLocalizator>();
    obj->SetActive(true);
    return text;
  }
};

TEST_F(SceneTexts, ATextIsTranslatedWhenCreatedWithItsEntrysSpacingAndFont) {
  eng::Text* spaced = MakeText("spaced", 1.2f, "body");
  EXPECT_EQ(spaced->text, "Spaced");
  EXPECT_FLOAT_EQ(spaced->lineSpacing, 0.8f);
  EXPECT_EQ(spaced->font.name, "body");

  eng::Text* plain = MakeText("plain", 1.2f, "body");
  EXPECT_FLOAT_EQ(plain->lineSpacing, 1.2f) << "no spacing in the entry keeps the scene's";

  eng::Text* alt = MakeText("alt", 1, "body");
  EXPECT_EQ(alt->font.name, "alternative");
}

TEST_F(SceneTexts, TranslatingAgainLooksTheKeyUpNotTheText) {
  eng::Text* text = MakeText("two", 1, "body");
  auto* localizator = text->GetComponent<game::UITextLocalizator>();
  EXPECT_EQ(localizator->oldText, "two");
  // Spoils the visible text on purpose. Translating again still gives the entry for "two", because
  // the lookup goes by oldText.
  text->text = "something else";
  localizator->Localize();
  EXPECT_EQ(text->text, "first\nsecond");
}

TEST_F(SceneTexts, AnEntryWithoutTheFontMarkDoesNotSwitchTheFontBack) {
  eng::Text* text = MakeText("alt", 1, "body");
  ASSERT_EQ(text->font.name, "alternative");
  auto* localizator = text->GetComponent<game::UITextLocalizator>();
  // Changing oldText changes the key for the next Localize. The font mark works in one direction
  // only: an entry with it sets the alternative font, and one without it leaves whatever font is
  // there.
  localizator->oldText = "plain";
  localizator->Localize();
  EXPECT_EQ(text->text, "Plain");
  EXPECT_EQ(text->font.name, "alternative");
}

// ---- The shipped tables ----------------------------------------------------------------------

std::set<std::string> KeysOf(const std::string& language) {
  auto file = SourceContent() / "localization" / (language + ".xml");
  pugi::xml_document doc;
  // A non-fatal check, because gtest's ASSERT macros need a function that returns void. If the
  // file does not load, the set stays empty and the callers' key checks fail as well.
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  std::set<std::string> keys;
  // The XPath "//loc" finds entries at any depth, so those inside groups count too.
  for (auto node : doc.select_nodes("//loc")) {
    std::string key = node.node().attribute("name").value();
    EXPECT_TRUE(keys.insert(key).second) << language << " holds \"" << key << "\" twice";
  }
  return keys;
}

TEST(ShippedTables, EveryLanguageHasEveryKey) {
  std::set<std::string> english = KeysOf("English");
  for (const char* language : {"Russian", "German", "French", "Spanish"}) {
    std::set<std::string> keys = KeysOf(language);
    for (const auto& k : english) EXPECT_TRUE(keys.count(k)) << language << " lacks \"" << k << "\"";
    // Checking both directions makes the key sets equal: a key added to or dropped from one
    // language alone fails here.
    for (const auto& k : keys) EXPECT_TRUE(english.count(k)) << language << " has \"" << k << "\" that English lacks";
  }
}

TEST(ShippedTables, HoldTheKeysTheCodeAndTheCreditsAskFor) {
  std::set<std::string> english = KeysOf("English");
  for (const char* key : {"_loc_loading", "_loc_cloudFoundChangesTitle", "_loc_cloudFoundChangesText",
                          "_loc_cloudFoundChangesYesButton", "_loc_cloudFoundChangesNoButton"})
    EXPECT_TRUE(english.count(key)) << key;
  pugi::xml_document credits;
  ASSERT_TRUE(credits.load_file((SourceContent() / "tables/infoText.xml").c_str()));
  for (auto node : credits.select_nodes("//text")) {
    // The version line carries text that is not a key, so it has no entry to look for.
    if (std::string(node.node().attribute("type").value()) == "version") continue;
    EXPECT_TRUE(english.count(node.node().attribute("text").value())) << node.node().attribute("text").value();
  }
}

class Credits : public GameTest {};

TEST_F(Credits, AreBuiltFromTheCreditsTextInTheChosenLanguage) {
  gameService->signInResult = platform::SignInResult::Failure;
  eng::DeviceFacts facts = eng::DeviceFacts::Get();
  facts.systemLanguage = "Russian";
  // Must happen before the start, which is when the credits lines are built in the chosen
  // language.
  eng::DeviceFacts::Override(facts);
  StartFromFirstScene();
  const auto& lines = manager().infoPageData;
  // Fatal on purpose: the fixed indexes and back() below rely on the lines being there.
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0].nameTemplate, "titleBig");
  EXPECT_EQ(lines[0].text, "Tumbo Critters");
  EXPECT_EQ(lines[1].nameTemplate, "text");
  EXPECT_EQ(lines[1].text, "v. 1.2.3");
  EXPECT_FALSE(lines[1].arial);
  EXPECT_EQ(lines[2].text, "Игра от Larkmoor");
  // The game's own faces draw Cyrillic (Comfortaa Bold draws the Cyrillic of titles too): no fallback.
  EXPECT_FALSE(lines[2].arial);
  EXPECT_EQ(lines.back().nameTemplate, "link");
}

}  // namespace
}  // namespace game_testing
