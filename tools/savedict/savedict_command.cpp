// tumbo-tools savedict decode|encode: the save dictionary's text form, through the game's own
// encoder and decoder.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "game/core/utils.h"
#include "tools/tool_registry.h"

namespace {
// "-" reads the text from standard input (a dictionary may be longer than a command line).
std::string ArgumentOrStdin(const std::string& arg) {
  if (arg != "-") return arg;
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
}  // namespace

TC_TOOL_COMMAND("savedict", "decode", "TEXT|-    print the entries of a save-dictionary text as one JSON object, in order") {
  if (args.size() != 1) {
    std::fputs("usage: tumbo-tools savedict decode TEXT   (\"-\" reads standard input)\n", stderr);
    return 2;
  }
  // Malformed pieces are logged on stderr and left out.
  game::SaveDictionary dict = game::Utils::GetDictFromString(ArgumentOrStdin(args[0]));
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, value] : dict) out[key] = value;
  std::printf("%s\n", eng::DumpJson(out).c_str());
  return 0;
}

TC_TOOL_COMMAND("savedict", "encode", "JSON|-    print the save-dictionary text of a JSON object of whole numbers") {
  if (args.size() != 1) {
    std::fputs("usage: tumbo-tools savedict encode JSON   (\"-\" reads standard input)\n", stderr);
    return 2;
  }
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(ArgumentOrStdin(args[0]));
  } catch (const nlohmann::json::parse_error& e) {
    std::fprintf(stderr, "savedict encode: not JSON: %s\n", e.what());
    return 1;
  }
  if (!doc.is_object()) {
    std::fputs("savedict encode: expected one JSON object of key: whole number\n", stderr);
    return 1;
  }
  game::SaveDictionary dict;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& v = it.value();
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
      std::fprintf(stderr, "savedict encode: \"%s\" is not a 32-bit whole number\n", it.key().c_str());
      return 1;
    }
    // The text form has no way to carry these inside a key.
    if (it.key().find_first_of("#$") != std::string::npos) {
      std::fprintf(stderr, "savedict encode: the key \"%s\" holds \"#\" or \"$\"\n", it.key().c_str());
      return 1;
    }
    dict.Set(it.key(), static_cast<int32_t>(v.get<int64_t>()));
  }
  std::printf("%s\n", game::Utils::GetStringFromDict(dict).c_str());
  return 0;
}
