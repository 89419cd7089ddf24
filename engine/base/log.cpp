#include "engine/base/log.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace eng {

namespace {
struct LogState {
  std::vector<LogLine> lines;
  std::ofstream file;
  LogLevel stderrLevel = LogLevel::Info;
  // A runaway loop that logs every frame must not eat the memory of a long run.
  static constexpr size_t kMaxLines = 20000;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  if (s.lines.size() >= LogState::kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + LogState::kMaxLines / 2);
  s.lines.push_back({level, std::string(text)});
  if (level >= s.stderrLevel) {
    if (level >= LogLevel::Warn)
      std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    else
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << '[' << LogLevelName(level) << "] " << text << '\n';
    s.file.flush();
  }
}

void Log::OpenFile(const std::filesystem::path& path) {
  auto& s = State();
  s.file.close();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  s.file.open(path, std::ios::out | std::ios::trunc);
  if (!s.file.is_open()) Warn("cannot open the log file ", path.string());
}

void Log::CloseFile() { State().file.close(); }
void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }
const std::vector<LogLine>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view fragment) {
  for (const auto& l : State().lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t Log::Count(std::string_view exact) {
  size_t n = 0;
  for (const auto& l : State().lines)
    if (l.text == exact) ++n;
  return n;
}

void Log::ClearMemory() { State().lines.clear(); }

void Log::Reset() {
  auto& s = State();
  s.file.close();
  s.lines.clear();
  s.stderrLevel = LogLevel::Info;
}

}  // namespace eng
