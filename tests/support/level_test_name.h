#pragma once
// Test names for suites run once per shipped level: "level_1_7", "level_E12".
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

inline std::string LevelTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = "level_" + info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace testing_support
