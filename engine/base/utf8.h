#pragma once
// Text that comes from outside (the environment, the command line, file names, stored values,
// cloud pieces) may hold bytes that are not UTF-8, and JSON must be UTF-8: the JSON writer
// refuses such text outright, which would lose a whole report or profile over one byte. Every
// JSON text the program writes goes through DumpJson, which keeps valid text as it is and
// replaces each invalid sequence with U+FFFD.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {

bool IsValidUtf8(std::string_view text);
// The text with every invalid byte sequence (stray, overlong, surrogate, past U+10FFFF, cut
// short) replaced by U+FFFD, one replacement per maximal invalid part.
std::string ValidUtf8(std::string_view text);
// nlohmann's dump, with keys and texts made valid first when they need it.
std::string DumpJson(const nlohmann::json& doc, int indent = -1);
std::string DumpJson(const nlohmann::ordered_json& doc, int indent = -1);

}  // namespace eng
