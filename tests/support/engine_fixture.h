#pragma once
// A headless engine for one test: fixed 1/60 s frames, an in-memory store, no window and no
// sound device, a clean log and a reseeded random generator. Content comes from a folder the
// test names (or none).
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/rng.h"
#include "engine/scene/engine.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine({}); }
  void TearDown() override { engine_.reset(); }

  void StartEngine(const std::filesystem::path& contentRoot) {
    engine_.reset();
    eng::Log::Reset();
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    eng::Rng::ResetGlobal(1);
    engine_ = std::make_unique<eng::Engine>(eng::EngineOptions{.headless = true, .contentRoot = contentRoot});
  }

  eng::Engine& engine() { return *engine_; }
  void Frames(int n) { engine_->RunFrames(n); }
  void Seconds(double s) { engine_->RunSeconds(s); }

  std::unique_ptr<eng::Engine> engine_;
};

// A fresh, empty temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (making folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
