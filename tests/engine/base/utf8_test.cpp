#include "engine/base/utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, InvalidSequencesAreReplacedAndValidTextIsKept) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA3", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA3"},
      {"a\xFF" "b", std::string("a") + R + "b"},
      {"\xC0\xAF", std::string(R) + R},                      // overlong: both bytes are strays
      {"\xE0\x80\xAF", std::string(R) + R + R},              // overlong three-byte form
      {"\xED\xA0\x80", std::string(R) + R + R},              // a surrogate
      {"\xF4\x90\x80\x80", std::string(R) + R + R + R},      // past U+10FFFF
      {"x\xE2\x82", std::string("x") + R},                   // cut short at the end: one part
      {"\xE2\x82x", std::string(R) + "x"},                   // cut short before a plain byte
      {"\x80\x80", std::string(R) + R},                      // lone continuation bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::ValidUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(eng::IsValidUtf8(c.in), c.in == c.out) << c.in;
    EXPECT_TRUE(eng::IsValidUtf8(eng::ValidUtf8(c.in))) << c.in;
  }
}

TEST(Utf8, AJsonTextIsWrittenWhateverBytesItsKeysAndTextsHold) {
  nlohmann::json doc = {{"name", "pl\xFFyer"}, {"list", {"ok", "\xC3"}}, {"n", 3}};
  doc["nested"]["k\xFE"] = "v";
  std::string text = eng::DumpJson(doc, 2);
  auto back = nlohmann::json::parse(text);
  EXPECT_EQ(back["name"], std::string("pl") + R + "yer");
  EXPECT_EQ(back["list"][1], R);
  EXPECT_EQ(back["n"], 3);
  EXPECT_EQ(back["nested"][std::string("k") + R], "v");
  // Valid text comes out exactly as nlohmann writes it.
  nlohmann::json fine = {{"a", "caf\xC3\xA9"}};
  EXPECT_EQ(eng::DumpJson(fine), fine.dump());
}

}  // namespace
