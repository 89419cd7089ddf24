// tumbo-tools prefs dump|get|set --data-dir DIR: a player's store, as the game keeps it in
// DIR/prefs.sqlite. Change it while the game is not running: a running game keeps its own copy.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "engine/storage/sqlite_preferences_store.h"
#include "tools/prefs/prefs_edit.h"
#include "tools/tool_registry.h"

namespace {

// The command line split up: the folder, the --text switch, and the remaining words in the order
// given.
struct PrefsArgs {
  std::filesystem::path dataDir;
  std::vector<std::string> words;
  bool text = false;
};

// Options may stand anywhere: "KEY 5 --data-dir D" and "--data-dir D KEY 5" both leave the words
// KEY and 5. Fails when --data-dir is missing, empty or last with no value. An unknown option is
// kept as a word, so each command must check how many words it got.
bool Parse(const tools::Args& args, PrefsArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) return false;
      out.dataDir = args[++i];
    } else if (args[i] == "--text") {
      out.text = true;
    } else {
      out.words.push_back(args[i]);
    }
  }
  return !out.dataDir.empty();
}

// For the commands that only read: a folder without a store is reported and gives null, instead of
// the path going on to Open.
std::unique_ptr<eng::PreferencesStore> OpenExisting(const std::filesystem::path& dataDir) {
  std::filesystem::path file = dataDir / "prefs.sqlite";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    std::fprintf(stderr, "no player store in %s\n", dataDir.string().c_str());
    return nullptr;
  }
  return eng::SqlitePreferencesStore::Open(file);
}

// A stored value is either an int32_t or a string, so whatever is not the integer is taken as
// text.
nlohmann::json ValueJson(const eng::PreferencesStore::Value& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  return std::get<std::string>(v);
}

// Exit code 2 marks a wrong command line; the commands return 1 when the line was right but the
// work failed.
int Usage(const char* line) {
  std::fprintf(stderr, "usage: tumbo-tools %s\n", line);
  return 2;
}

}  // namespace

// Collects the entries into one JSON object, the form CheckStore takes as its earlier look.
TC_TOOL_COMMAND("prefs", "dump", "--data-dir DIR  print every stored key and value as JSON") {
  eng::Log::SetStderrLevel(eng::LogLevel::Warn);
  PrefsArgs a;
  if (!Parse(args, a) || !a.words.empty()) return Usage("prefs dump --data-dir DIR");
  auto store = OpenExisting(a.dataDir);
  if (!store) return 1;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : store->entries()) out[key] = ValueJson(value);
  std::cout << eng::DumpJson(out, 2) << "\n";
  return 0;
}

// Prints the bare value, without JSON quotes around text. A missing store and a missing key both
// exit with 1, each with its own message on stderr.
TC_TOOL_COMMAND("prefs", "get", "KEY --data-dir DIR  print one stored value (exit 1 when missing)") {
  eng::Log::SetStderrLevel(eng::LogLevel::Warn);
  PrefsArgs a;
  if (!Parse(args, a) || a.words.size() != 1) return Usage("prefs get KEY --data-dir DIR");
  auto store = OpenExisting(a.dataDir);
  if (!store) return 1;
  auto it = store->entries().find(a.words[0]);
  if (it == store->entries().end()) {
    std::fprintf(stderr, "%s is not stored\n", a.words[0].c_str());
    return 1;
  }
  if (const auto* i = std::get_if<int32_t>(&it->second)) std::cout << *i << "\n";
  else std::cout << std::get<std::string>(it->second) << "\n";
  return 0;
}

// Unlike dump and get, this makes the folder when needed and does not ask for an existing store
// file. SetStoredValue does the checking; the change counts as done only once Save succeeds.
TC_TOOL_COMMAND("prefs", "set",
                "KEY VALUE [--text] --data-dir DIR  store a value (within its key's range; a synchronised key "
                "updates the save dictionary too)") {
  eng::Log::SetStderrLevel(eng::LogLevel::Warn);
  PrefsArgs a;
  if (!Parse(args, a) || a.words.size() != 2) return Usage("prefs set KEY VALUE [--text] --data-dir DIR");
  std::error_code ec;
  std::filesystem::create_directories(a.dataDir, ec);
  auto store = eng::SqlitePreferencesStore::Open(a.dataDir / "prefs.sqlite");
  std::string error;
  if (!tools::SetStoredValue(*store, a.words[0], a.words[1], a.text, &error)) {
    std::fprintf(stderr, "refused: %s\n", error.c_str());
    return 1;
  }
  // Reached only when the value was accepted, so a refused one is never followed by a save.
  if (!store->Save()) {
    std::fprintf(stderr, "the store could not be saved\n");
    return 1;
  }
  return 0;
}
