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

// Many lines of one kind from one outside text (a cloud copy of two million junk pieces): the
// first few are logged, the rest only counted, and Finish() says in one line how many were left out.
class CappedLog {
 public:
  CappedLog(LogLevel level, size_t shown) : level_(level), shown_(shown) {}
  template <class... A> void Add(const A&... a) {
    if (count_++ < shown_) Log::Write(level_, Log::Concat(a...));
  }
  // "<count - shown> more <what>", when any were left out.
  void Finish(std::string_view what) const;
  size_t count() const { return count_; }

 private:
  LogLevel level_;
  size_t shown_;
  size_t count_ = 0;
};

}  // namespace eng
