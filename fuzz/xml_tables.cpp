// The language and achievement tables are XML the game reads at start: a damaged table is read
// as far as it goes or refused, never a crash.
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "game/services/achievements_controller.h"
#include "game/services/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::string xml(reinterpret_cast<const char*>(data), size);
  auto table = game::Localization::ParseTable(xml, "fuzz.xml");
  (void)table;
  auto rows = game::AchievementsController::ParseTable(xml, "fuzz.xml", false);
  (void)rows;
  eng::Log::ClearMemory();
  return 0;
}
