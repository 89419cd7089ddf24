#pragma once
// The engine log: every line goes to stderr, to the log file of the data dir when one is open,
// and to an in-memory list that reports and tests read.
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  template <class... A> static void Debug(const A&... a) { Write(LogLevel::Debug, Concat(a...)); }
  template <class... A> static void Info(const A&... a) { Write(LogLevel::Info, Concat(a...)); }
  template <class... A> static void Warn(const A&... a) { Write(LogLevel::Warn, Concat(a...)); }
  template <class... A> static void Error(const A&... a) { Write(LogLevel::Error, Concat(a...)); }

  static void Write(LogLevel level, std::string_view text);

  // Starts the log file afresh (it holds the last run only). Failure to open is logged, not fatal.
  static void OpenFile(const std::filesystem::path& path);
  static void CloseFile();
  // Lines below this level are kept in memory and in the file but not printed.
  static void SetStderrLevel(LogLevel level);

  static const std::vector<LogLine>& Lines();
  static bool Contains(std::string_view fragment);
  static size_t Count(std::string_view exact);
  static void ClearMemory();
  // Back to a fresh process: no file, default stderr level, empty memory.
  static void Reset();

  template <class... A> static std::string Concat(const A&... a) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    (out << ... << a);
    return out.str();
  }
};

const char* LogLevelName(LogLevel level);

}  // namespace eng
