/*
 * Checks how ParseMovieClipText turns a clip's text into sequences, frames and parts. In that text
 * `@` separates sequences, `*` separates a sequence's name, frame count and frames, `#` separates
 * a frame's part count and its parts, and `$` separates a part's fields. Full and Keep build the
 * expected parts, and the tables hold one text per case. Bad input has to raise AnimationDataError
 * carrying the clip, the place and the problem. The last test changes the process-wide locales and
 * puts them back.
 */
#include "game/animation/animation_parser.h"

#include <clocale>
#include <locale>
#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

// Arguments follow the fields of the text: id, x, y, rotation, alpha, scaleX, scaleY. `order` has
// no field there; it is the part's position in its frame, counted from 0, so in the last frame of
// `blink` id 1 has order 0 and id 0 has order 1.
PartData Full(int16_t id, float x, float y, int16_t rotation, float alpha, float sx, float sy, int16_t order) {
  PartData p;
  p._name = id;
  p._x = x;
  p._y = y;
  p._rotation = rotation;
  p._alpha = alpha;
  p._scaleX = sx;
  p._scaleY = sy;
  p._order = order;
  p._s = false;
  return p;
}

// The expected result for a part written as an id alone. `_s` tells it from a Full part, and the
// fields not set here stay as PartData initialises them.
PartData Keep(int16_t id, int16_t order) {
  PartData p;
  p._name = id;
  p._order = order;
  p._s = true;
  return p;
}

// `blink*3*3#...` reads as the name, 3 frames, then a first frame of 3 parts. Its second frame,
// `3#0#1#2$0$0.42$0$1$2$2`, mixes two parts given by id alone with one given in full.
const char* const kLamp =
    "parts*1*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0$1.5$1.5@first*1*2#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1@"
    "blink*3*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0.5$1.5$1.5*3#0#1#2$0$0.42$0$1$2$2*2#1$0$0.42$-10$1$1$1#0";

TEST(AnimationParser, LampParsesToItsThreeSequences) {
  MovieClipData clip = ParseMovieClipText(kLamp, "lamp");

  MovieClipData expected;
  expected._sequences["parts"]._frames = {
      {{Full(0, 0, 0, 0, 1, 1, 1, 0), Full(1, 0, 0.42f, 0, 1, 1, 1, 1), Full(2, 0, 0.42f, 0, 0, 1.5f, 1.5f, 2)}}};
  expected._sequences["first"]._frames = {{{Full(0, 0, 0, 0, 1, 1, 1, 0), Full(1, 0, 0.42f, 0, 1, 1, 1, 1)}}};
  expected._sequences["blink"]._frames = {
      {{Full(0, 0, 0, 0, 1, 1, 1, 0), Full(1, 0, 0.42f, 0, 1, 1, 1, 1), Full(2, 0, 0.42f, 0, 0.5f, 1.5f, 1.5f, 2)}},
      {{Keep(0, 0), Keep(1, 1), Full(2, 0, 0.42f, 0, 1, 2, 2, 2)}},
      {{Full(1, 0, 0.42f, -10, 1, 1, 1, 0), Keep(0, 1)}},
  };
  EXPECT_EQ(clip, expected);
}

// Texts that are well formed, each with the one part or count it is about.
TEST(AnimationParser, FormatEdgeCases) {
  struct Case {
    const char* text;
    size_t sequences;
    size_t frames;  // of sequence "a"
    PartData part;  // first part of the first frame of "a", when there is one
  };
  // Id and order both at -1 mark a case with no first part to compare. The id alone would not do
  // as a marker, since ids may be negative, as the -3 below is.
  const PartData none = Keep(-1, -1);
  // `@@a*1*1#7@@b*0@` splits at `@` into six pieces; the four empty ones are skipped, which leaves
  // 2 sequences. In the row with id -3, `+1.5e1` reads as 15, `-2E-1` as -0.2, `.5` as 0.5 and
  // `1.` as 1.
  const Case cases[] = {
      {"a*1*1#7", 1, 1, Keep(7, 0)},
      {"a*1*1#7$anything", 1, 1, Keep(7, 0)},                           // two fields: the id alone is read
      {"a*1*1#7$0$0$0$1$1$1$extra$fields", 1, 1, Full(7, 0, 0, 0, 1, 1, 1, 0)},  // past the seventh: ignored
      {"a*1*1#-3$+1.5e1$-2E-1$-10$.5$1.$2", 1, 1, Full(-3, 15, -0.2f, -10, 0.5f, 1, 2, 0)},
      {"a*1*1#32767$0$0$-32768$1$1$1", 1, 1, Full(32767, 0, 0, -32768, 1, 1, 1, 0)},
      {"a*1*1#7@", 1, 1, Keep(7, 0)},
      {"@@a*1*1#7@@b*0@", 2, 1, Keep(7, 0)},
      {"a*0", 1, 0, none},                  // no frames at all
      {"a*1*0", 1, 1, none},                // a frame that shows nothing
      {"a*1*1#7\n", 1, 1, Keep(7, 0)},      // an editor's final newline
      {"a*1*1#7\r\n", 1, 1, Keep(7, 0)},
      {"", 0, 0, none},
      {"@", 0, 0, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MovieClipData clip = ParseMovieClipText(c.text, "clip");
    EXPECT_EQ(clip._sequences.size(), c.sequences);
    // Without sequences there is no "a", and `at` below would throw.
    if (c.sequences == 0) continue;
    const SequenceData& a = clip._sequences.at("a");
    ASSERT_EQ(a._frames.size(), c.frames);
    if (c.part._name == -1 && c.part._order == -1) {
      // `a*0` has no frame 0 to index, so only `a*1*0` goes on to check for an empty frame.
      if (c.frames) {
        EXPECT_TRUE(a._frames[0]._parts.empty());
      }
    } else {
      ASSERT_FALSE(a._frames[0]._parts.empty());
      EXPECT_EQ(a._frames[0]._parts[0], c.part);
    }
  }
}

TEST(AnimationParser, SequenceNamesMayHoldAnyTextButTheSeparators) {
  // A name ends at its first `*`, so `#` and `$` before it are plain text. The second piece, `*0`,
  // has an empty name but still makes a sequence, unlike an entirely empty piece.
  MovieClipData clip = ParseMovieClipText("odd name#$!*0@*0", "clip");
  EXPECT_EQ(clip._sequences.count("odd name#$!"), 1u);
  EXPECT_EQ(clip._sequences.count(""), 1u);
}

TEST(AnimationParser, EachDataErrorNamesTheClipAndThePlace) {
  struct Case {
    const char* text;
    const char* place;    // expected place (exact)
    const char* problem;  // a fragment of the problem text
  };
  // Places count from 0, so a fault in the second sequence reads `(#1)`, and a bad field adds its
  // name after the part. `a*1*1##` has two empty parts after its count, and the count mismatch is
  // reported rather than the empty ids.
  const Case cases[] = {
      {"a", "sequence \"a\" (#0)", "no frame count"},
      {"a*x", "sequence \"a\" (#0)", "frame count \"x\" is not a count"},
      {"a*-1", "sequence \"a\" (#0)", "is not a count"},
      {"a*", "sequence \"a\" (#0)", "frame count \"\" is not a count"},
      {"a*2*0", "sequence \"a\" (#0)", "frame count is 2 but 1 frames follow"},
      {"a*1*0*0", "sequence \"a\" (#0)", "frame count is 1 but 2 frames follow"},
      {"a*0@b*1*2#1", "sequence \"b\" (#1), frame 0", "part count is 2 but 1 parts follow"},
      {"a*1*1##", "sequence \"a\" (#0), frame 0", "part count is 1 but 2 parts follow"},
      {"a*1*", "sequence \"a\" (#0), frame 0", "part count \"\" is not a count"},
      {"a*1*1.5", "sequence \"a\" (#0), frame 0", "part count \"1.5\" is not a count"},
      {"a*1*1#1$2$3", "sequence \"a\" (#0), frame 0, part 0", "has 3 fields"},
      {"a*1*1#1$2$3$4$5$6", "sequence \"a\" (#0), frame 0, part 0", "has 6 fields"},
      {"a*1*2#0#x", "sequence \"a\" (#0), frame 0, part 1, id", "id \"x\" is not a whole number"},
      {"a*1*1#", "sequence \"a\" (#0), frame 0, part 0, id", "id \"\" is not a whole number"},
      {"a*1*1#40000", "sequence \"a\" (#0), frame 0, part 0, id", "does not fit 16 bits"},
      {"a*1*1#1$0$0$32768$1$1$1", "sequence \"a\" (#0), frame 0, part 0, rotation", "does not fit 16 bits"},
      {"a*1*1#1$0$0$1.5$1$1$1", "sequence \"a\" (#0), frame 0, part 0, rotation", "is not a whole number"},
      {"a*1*1#1$0,5$0$0$1$1$1", "sequence \"a\" (#0), frame 0, part 0, x", "x \"0,5\" is not a number"},
      {"a*1*1#1$0$nan$0$1$1$1", "sequence \"a\" (#0), frame 0, part 0, y", "is not a number"},
      {"a*1*1#1$0$0$0$inf$1$1", "sequence \"a\" (#0), frame 0, part 0, alpha", "is not a number"},
      {"a*1*1#1$0$0$0$1$1e99$1", "sequence \"a\" (#0), frame 0, part 0, scaleX", "is not a number"},
      {"a*1*1#1$0$0$0$1$1$", "sequence \"a\" (#0), frame 0, part 0, scaleY", "is not a number"},
      {"a*1*1#1$ 1$0$0$1$1$1", "sequence \"a\" (#0), frame 0, part 0, x", "is not a number"},
      {"a*1*1#1$+-1$0$0$1$1$1", "sequence \"a\" (#0), frame 0, part 0, x", "is not a number"},
      {"a*1*1#1$0x10$0$0$1$1$1", "sequence \"a\" (#0), frame 0, part 0, x", "is not a number"},
      {"a*1*1#++1", "sequence \"a\" (#0), frame 0, part 0, id", "is not a whole number"},
      {"a*0@a*0", "sequence \"a\" (#1)", "used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseMovieClipText(c.text, "lamp");
      // Reached only when the parser returns normally. It records the failure without leaving the
      // loop, so the remaining texts are still tried.
      ADD_FAILURE() << "parsed without an error";
    } catch (const AnimationDataError& e) {
      EXPECT_EQ(e.clip(), "lamp");
      EXPECT_EQ(e.place(), c.place);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
      EXPECT_NE(std::string(e.what()).find("movie clip \"lamp\""), std::string::npos);
    }
  }
}

TEST(AnimationParser, HugeCountsAreRefusedBeforeAnythingIsReserved) {
  // 2147483647 is the largest signed 32-bit value and 99999999999 is beyond 32 bits, so both a
  // count that fits and one that does not are covered.
  EXPECT_THROW(ParseMovieClipText("a*2147483647*0", "c"), AnimationDataError);
  EXPECT_THROW(ParseMovieClipText("a*99999999999*0", "c"), AnimationDataError);
  EXPECT_THROW(ParseMovieClipText("a*1*2147483647#0", "c"), AnimationDataError);
}

// A decimal comma in the user's language must not change what a clip says.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string is one byte of value 3: digits are grouped in threes, so 1234567 would print as
  // 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(AnimationParser, NumbersReadTheSameUnderADecimalCommaLocale) {
  // The locale takes ownership of the facet, so nothing deletes it here. The combined locale has
  // no name and cannot be relied on to change the C locale, which is why setlocale is called
  // separately.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  // Copied into a string because a later setlocale call may overwrite the returned text.
  std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // Which of these names exist depends on the machine. The first one accepted is used; if none is,
  // only the C++ locale differs during the parse.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name)) break;

  MovieClipData clip = ParseMovieClipText("a*1*1#1$0.42$-1.5$-10$0.5$1.25$2e-1", "c");

  std::setlocale(LC_NUMERIC, previousC.c_str());
  std::locale::global(previous);
  EXPECT_EQ(clip._sequences.at("a")._frames[0]._parts[0], Full(1, 0.42f, -1.5f, -10, 0.5f, 1.25f, 0.2f, 0));
}

}  // namespace
}  // namespace game
