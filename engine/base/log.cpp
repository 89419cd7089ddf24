/*
 * Passes each log line through Write, which escapes it, stores it in memory, prints it when its
 * level reaches the stderr threshold and appends it to the open file whatever its level. All of
 * this works on one process-wide LogState. Contains and Count search the stored lines, so they see
 * the escaped text without any level prefix.
 */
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
// Built on first use, so logging works even from the initialisers of other static objects.
LogState& State() {
  static LogState s;
  return s;
}

// Texts from outside (file names, cloud pieces) must not start lines of their own or move the
// cursor in a terminal: every line stays one line, its control bytes written as escapes.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  static const char* hex = "0123456789abcdef";
  for (char ch : text) {
    // A plain char may be signed, and then bytes from 0x80 up would be negative and fail the test
    // below. As unsigned they pass, which keeps UTF-8 text whole.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
      continue;
    }
    out += '\\';
    switch (c) {
      case '\n': out += 'n'; break;
      case '\r': out += 'r'; break;
      case '\t': out += 't'; break;
      default:
        out += 'x';
        // Two hex digits, high half first: byte 0x1b is written as \x1b.
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum.
  return "info";
}

void Log::Write(LogLevel level, std::string_view raw) {
  auto& s = State();
  // Drops the oldest half in one go, so the costly shift of the vector comes once in 10000 lines
  // rather than on each one past the cap.
  if (s.lines.size() >= LogState::kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + LogState::kMaxLines / 2);
  s.lines.push_back({level, OneLine(raw)});
  // Views the stored string, so it holds only until `lines` changes again.
  std::string_view text = s.lines.back().text;
  if (level >= s.stderrLevel) {
    if (level >= LogLevel::Warn)
      std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    else
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << '[' << LogLevelName(level) << "] " << text << '\n';
    // Flushed per line so that the last lines before a crash reach the file.
    s.file.flush();
  }
}

void Log::OpenFile(const std::filesystem::path& path) {
  auto& s = State();
  s.file.close();
  std::error_code ec;
  // The error code is ignored because a folder that could not be made shows up as a failed open
  // below.
  std::filesystem::create_directories(path.parent_path(), ec);
  s.file.open(path, std::ios::out | std::ios::trunc);
  if (!s.file.is_open()) Warn("cannot open the log file ", path.string());
}

void CappedLog::Finish(std::string_view what) const {
  // With 5 shown and 12 counted this logs "7 more <what> (12 in all)"; when nothing was left out
  // it logs nothing.
  if (count_ > shown_) Log::Write(level_, Log::Concat(count_ - shown_, " more ", what, " (", count_, " in all)"));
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

// The file and the stderr level stay as they are.
void Log::ClearMemory() { State().lines.clear(); }

void Log::Reset() {
  auto& s = State();
  s.file.close();
  s.lines.clear();
  s.stderrLevel = LogLevel::Info;
}

}  // namespace eng
