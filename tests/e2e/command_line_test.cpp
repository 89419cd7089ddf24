/*
 * Checks the parser that turns the game's argument list into options, calling it directly without
 * starting the game. A list that is accepted comes back with its options set, while a refused one
 * leaves them unset and carries a message instead. One test reads values back from a long valid
 * list, and the other runs a table of mistakes, looking for a fragment of each message.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

using app::ParseCommandLine;

TEST(CommandLine, EveryFlagIsRead) {
  auto r = ParseCommandLine({"--data-dir", "d", "--content", "c", "--scene", "1-3", "--input", "in.json",
                             "--frames", "10", "--seconds", "2.5", "--report", "r.json", "--report-at", "1:a.json",
                             "--report-at", "2.5:b.json", "--screenshot-at", "0.5:s.png", "--profile", "mobile",
                             "--seed", "99", "--headless", "--low-device", "--lang", "German", "--window", "800x600",
                             "--fullscreen", "--audio", "null"});
  // The options are dereferenced on the next line, so a refused list has to stop the test here.
  ASSERT_TRUE(r.options) << r.error;
  const auto& o = *r.options;
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.scene, "1-3");
  EXPECT_EQ(o.frames, 10);
  EXPECT_EQ(o.seconds, 2.5);
  // A repeated flag adds an entry instead of replacing the earlier one, and the order is kept:
  // "2.5:b.json" is the second, split at its colon into the time 2.5 and the file b.json.
  ASSERT_EQ(o.reportsAt.size(), 2u);
  EXPECT_EQ(o.reportsAt[1].time, 2.5);
  EXPECT_EQ(o.reportsAt[1].file, "b.json");
  EXPECT_EQ(o.screenshots[0].time, 0.5);
  EXPECT_EQ(o.profile, "mobile");
  EXPECT_EQ(o.seed, 99u);
  EXPECT_TRUE(o.headless && o.lowDevice && o.fullscreen);
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.audio, "null");
}

TEST(CommandLine, MalformedArgumentsAreRefusedWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Several rows have the right shape and still fail on range: 1e999 does not fit a double, the
  // long --frames value does not fit 64 bits, and 10x10 is refused although it is written as
  // WIDTHxHEIGHT.
  const Case cases[] = {
      {{"--bogus"}, "unknown argument \"--bogus\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--seconds", "1,5"}, "--seconds needs a number"},
      {{"--seconds", "nan"}, "--seconds needs a number"},
      {{"--seconds", "inf"}, "--seconds needs a number"},
      {{"--seconds", "-0.5"}, "--seconds needs a number"},
      {{"--seconds", "1e999"}, "--seconds needs a number"},
      {{"--screenshot-at", "nan:shot.png"}, "--screenshot-at needs SECONDS:FILE"},
      {{"--report-at", "-1:r.json"}, "--report-at needs SECONDS:FILE"},
      {{"--frames", "9999999999999999999999"}, "--frames needs a whole number"},
      {{"--profile", "tablet"}, "--profile must be desktop or mobile"},
      {{"--window", "800"}, "--window needs WIDTHxHEIGHT"},
      {{"--window", "10x10"}, "--window needs WIDTHxHEIGHT"},
      {{"--screenshot-at", "shot.png"}, "--screenshot-at needs SECONDS:FILE"},
      {{"--report-at", "x:r.json"}, "--report-at needs SECONDS:FILE"},
      {{"--seed", "-4"}, "--seed needs a whole number"},
      {{"--audio", "alsa"}, "--audio must be"},
      {{"--scene", "a", "--scene-file", "b"}, "cannot be used together"},
  };
  for (const auto& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_FALSE(r.options) << c.message;
    // Only a fragment has to match, so the wording around it may change.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
