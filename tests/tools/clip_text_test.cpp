// The clip text the exporter writes and the tools read back.
#include <locale>

#include <gtest/gtest.h>

#include "tools/anim/clip_text.h"

namespace {

using tools::ClipText;

// Builds the clip whose exact text is expected below. Its values are picked for what is hard to
// print: whole numbers, fractions, negatives, a very small number and a negative zero.
ClipText LampBlink() {
  ClipText c;
  c.sequences.push_back({"parts", {{{{0, 0, 0, 0, 1, 1, 1, false}, {1, 0, 0.42f, 0, 1, 1, 1, false}}}}});
  c.sequences.push_back({"first", {{{{0, 0, 0, 0, 1, 1, 1, false}}}}});
  tools::ClipFrame f0{{{1, -0.5f, 0.42f, -10, 0.5f, 1.5f, 2, false}}};
  // The first part has keep set, so only its id is written, as "1", and its other fields are
  // dropped. In the second, 0.00001 comes out as 1e-05 and negative zero as plain 0.
  tools::ClipFrame f1{{{1, 0, 0, 0, 0, 0, 0, true}, {0, 0.00001f, -0.0f, 370, 0, 1, 1, false}}};
  c.sequences.push_back({"blink", {f0, f1}});
  return c;
}

// A number facet that makes any stream using the global locale print 0,42 for 0.42, which would
// break the clip format.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ClipText, WritesTheOneLineFormatWithShortestNumbersWhateverTheLocale) {
  const std::string expected =
      "parts*1*2#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1"
      "@first*1*1#0$0$0$0$1$1$1"
      "@blink*2*1#1$-0.5$0.42$-10$0.5$1.5$2*2#1#0$1e-05$0$370$0$1$1";
  EXPECT_EQ(tools::WriteClipText(LampBlink()), expected);

  // The locale owns the new facet and deletes it. The check under it is an EXPECT because a
  // failing ASSERT would return before the old locale is put back and leave the comma in force for
  // later tests.
  std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_EQ(tools::WriteClipText(LampBlink()), expected);
  std::locale::global(old);

  ClipText back;
  ASSERT_FALSE(tools::ParseClipText(expected, back));
  // The round trip is compared as text, since negative zero was written as 0 and its sign cannot
  // come back.
  EXPECT_EQ(tools::WriteClipText(back), expected);
  EXPECT_TRUE(back.sequences[2].frames[1].parts[0].keep);
}

// Parsing returns an error that tests true on failure, so EXPECT_FALSE means the text was
// accepted.
TEST(ClipText, ReadsWhatTheGameAccepts) {
  struct Case {
    const char* text;
    size_t sequences;
  } cases[] = {
      {"a*1*1#3@", 1},                 // trailing "@"
      {"@@a*0@@b*0@", 2},              // doubled and leading "@", zero frames
      {"a*1*1#3$junk", 1},             // two fields: keep-placement
      {"a*1*1#3$+1.5e2$-2E-1$7$1$1$1$extra$fields", 1},  // sign, exponent, fields after the seventh
  };
  for (const auto& c : cases) {
    ClipText clip;
    auto err = tools::ParseClipText(c.text, clip);
    EXPECT_FALSE(err) << c.text << ": " << (err ? err->Describe() : "");
    EXPECT_EQ(clip.sequences.size(), c.sequences) << c.text;
  }
  ClipText clip;
  ASSERT_FALSE(tools::ParseClipText("a*1*1#3$+1.5e2$-2E-1$7$1$1$1", clip));
  EXPECT_FLOAT_EQ(clip.sequences[0].frames[0].parts[0].x, 150.0f);
  EXPECT_FLOAT_EQ(clip.sequences[0].frames[0].parts[0].y, -0.2f);
  // The second field is not a number, yet the text is accepted: with two fields the part keeps its
  // placement and the extra field is not read as x.
  ASSERT_FALSE(tools::ParseClipText("a*1*1#3$x", clip));
  EXPECT_TRUE(clip.sequences[0].frames[0].parts[0].keep);
}

// A declared count must match what follows: "a*2*1#0" promises two frames and holds one. Values
// that are numbers but too large, such as rotation 40000 or id 70000, are refused as well.
TEST(ClipText, RefusesMalformedTextNamingThePlace) {
  struct Case {
    const char* text;
    const char* where;
    const char* what;
  } cases[] = {
      {"a*2*1#0", "sequence \"a\"", "frame count says 2 but 1 frames follow"},
      {"a*x", "sequence \"a\"", "frame count \"x\" is not a number"},
      {"a", "sequence #0", "has no frame count"},
      {"a*1*2#0", "sequence \"a\" frame 0", "part count says 2 but 1 parts follow"},
      {"ok*0@b*1*1#0$1$2$3", "sequence \"b\" frame 0 part 0", "part has 4 fields"},
      {"a*1*2#0#1$0$0$0$1$1", "sequence \"a\" frame 0 part 1", "part has 6 fields"},
      {"a*1*1#0$0$0$40000$1$1$1", "sequence \"a\" frame 0 part 0", "rotation \"40000\""},
      {"a*1*1#0$0$1,5$0$1$1$1", "sequence \"a\" frame 0 part 0", "y \"1,5\" is not a number"},
      {"a*1*1#0$nan$0$0$1$1$1", "sequence \"a\" frame 0 part 0", "x \"nan\""},
      {"a*1*1#70000", "sequence \"a\" frame 0 part 0", "id \"70000\""},
      {"a*0@a*0", "sequence \"a\"", "used twice"},
      {"a*0\n", "", "line break"},
  };
  for (const auto& c : cases) {
    ClipText clip;
    auto err = tools::ParseClipText(c.text, clip);
    ASSERT_TRUE(err) << c.text;
    std::string text = err->Describe();
    // The place must match in full, while the message need only contain the expected words. A line
    // break is reported with an empty place.
    EXPECT_EQ(err->place.Describe(), c.where) << text;
    EXPECT_NE(text.find(c.what), std::string::npos) << text;
  }
}

TEST(ClipText, ValidationNeedsPartsAndFirstAndKnownParts) {
  struct Case {
    const char* text;
    const char* what;  // nullptr: valid
  } cases[] = {
      {"parts*1*1#0@first*1*1#0@idle*1*1#0$0$0$0$1$1$1", nullptr},
      {"first*1*1#0", "no sequence \"parts\""},
      {"parts*1*1#0", "no sequence \"first\""},
      {"parts*1*1#0@first*1*1#4", "part id 4 is not in sequence \"parts\""},
      {"parts*1*1#0@first*1*2#0#0", "listed twice"},
  };
  for (const auto& c : cases) {
    ClipText clip;
    // Validation is a second step on text that already parses, so a parse failure here stops the
    // test rather than passing for a validation error.
    ASSERT_FALSE(tools::ParseClipText(c.text, clip)) << c.text;
    auto err = tools::ValidateClip(clip);
    if (!c.what) {
      EXPECT_FALSE(err) << c.text << ": " << err->Describe();
      continue;
    }
    ASSERT_TRUE(err) << c.text;
    EXPECT_NE(err->Describe().find(c.what), std::string::npos) << err->Describe();
  }
}

TEST(ClipText, DumpsPartsWithOrderAndKeep) {
  ClipText clip;
  ASSERT_FALSE(tools::ParseClipText("blink*1*2#1#2$0$0.42$-10$0.5$1.5$2", clip));
  auto j = tools::ClipToJson(clip);
  const auto& frame = j["sequences"]["blink"][0];
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0]["id"], 1);
  EXPECT_EQ(frame[0]["keep"], true);
  // The order is the part's position in its frame counted from 0, not its id: part 2 is listed
  // second and gets 1.
  EXPECT_EQ(frame[1]["order"], 1);
  EXPECT_EQ(frame[1]["rotation"], -10);
  // Comparing the dumped text catches a float widened to double, which would print as
  // 0.41999998688697815. The scale check shows that a whole value stays a decimal, 2.0 and not 2.
  EXPECT_EQ(frame[1]["y"].dump(), "0.42");
  EXPECT_EQ(frame[1]["scaleY"].dump(), "2.0");
}

}  // namespace
