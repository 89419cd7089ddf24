// The save dictionary's text form: what decodes to what, what is skipped, and that the encoder's
// texts come back unchanged.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "game/core/utils.h"
#include "game/progress/save_dictionary.h"

namespace {

using game::DecodeSaveDictionary;
using game::EncodeSaveDictionary;
using game::SaveDictionary;
using Entries = std::vector<SaveDictionary::Entry>;

struct DecodeCase {
  const char* text;
  Entries entries;
  size_t problems;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheEntriesInOrder) {
  std::vector<game::SaveDictionaryProblem> problems;
  SaveDictionary dict = DecodeSaveDictionary(GetParam().text, &problems);
  EXPECT_EQ(dict.entries(), GetParam().entries) << "\"" << GetParam().text << "\"";
  EXPECT_EQ(problems.size(), GetParam().problems) << "\"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    SaveDictionary, Decoding,
    ::testing::Values(
        DecodeCase{"", {}, 0}, DecodeCase{"$", {}, 0}, DecodeCase{"a", {}, 0},
        DecodeCase{"MUSIC_SETTING_KEY#1$c1-2#3$", {{"MUSIC_SETTING_KEY", 1}, {"c1-2", 3}}, 0},
        // An empty piece between two "$" is skipped; a missing final "$" changes nothing.
        DecodeCase{"a#1$$b#2$", {{"a", 1}, {"b", 2}}, 0}, DecodeCase{"a#1$b#2", {{"a", 1}, {"b", 2}}, 0},
        // A key twice keeps its first place and its last value.
        DecodeCase{"a#1$b#2$a#5$", {{"a", 5}, {"b", 2}}, 0},
        // Parts after the second are ignored; signs are read.
        DecodeCase{"a#1#9$", {{"a", 1}}, 0}, DecodeCase{"n#-5$p#+7$", {{"n", -5}, {"p", 7}}, 0},
        DecodeCase{"max#2147483647$min#-2147483648$", {{"max", 2147483647}, {"min", -2147483647 - 1}}, 0},
        // Malformed pieces are left out and the rest is kept.
        DecodeCase{"nohash$b#2$", {{"b", 2}}, 1}, DecodeCase{"a#x$b#2$", {{"b", 2}}, 1},
        DecodeCase{"a#$b#2$", {{"b", 2}}, 1}, DecodeCase{"a#2147483648$b#2$", {{"b", 2}}, 1},
        DecodeCase{"a# 5$a#5 $a#1.5$a#0x10$a#-$", {}, 5}, DecodeCase{"$$x$$", {}, 1}));

TEST(SaveDictionary, EncodesInInsertionOrder) {
  SaveDictionary dict;
  EXPECT_EQ(EncodeSaveDictionary(dict), "");
  dict.Set("MUSIC_SETTING_KEY", 1);
  dict.Set("c1-2", 3);
  dict.Set("e5", -4);
  dict.Set("MUSIC_SETTING_KEY", 0);
  EXPECT_EQ(EncodeSaveDictionary(dict), "MUSIC_SETTING_KEY#0$c1-2#3$e5#-4$");
}

TEST(SaveDictionary, TheEncodersTextsComeBackUnchanged) {
  SaveDictionary dict;
  for (int i = 0; i < 300; ++i) dict.Set("k" + std::to_string(i * 7919 % 1000), i * 104729 - 15000000);
  dict.Set("", 4);  // even an empty key
  std::string text = EncodeSaveDictionary(dict);
  EXPECT_EQ(DecodeSaveDictionary(text), dict);
  EXPECT_EQ(EncodeSaveDictionary(DecodeSaveDictionary(text)), text);
}

TEST(SaveDictionary, TheGamesDecoderLogsWhatItSkips) {
  eng::Log::Reset();
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  SaveDictionary dict = game::Utils::GetDictFromString("c1-1#4$broken$c1-2#oops$c1-3#2$");
  EXPECT_EQ(dict.entries(), (Entries{{"c1-1", 4}, {"c1-3", 2}}));
  EXPECT_TRUE(eng::Log::Contains("skipped the piece \"broken\""));
  EXPECT_TRUE(eng::Log::Contains("skipped the piece \"c1-2#oops\""));
}

}  // namespace
