#include "engine/base/utf8.h"

#include <nlohmann/json.hpp>

namespace eng {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid sequence that starts at `i`, or 0 with `bad` set to how many bytes
// form the invalid part to replace.
size_t SequenceAt(std::string_view s, size_t i, size_t& bad) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  size_t j = 1;
  for (; j < len && i + j < s.size(); ++j) {
    auto b = static_cast<unsigned char>(s[i + j]);
    unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
    if (b < l || b > h) break;
  }
  if (j == len) return len;
  bad = j;
  return 0;
}

template <class Json> Json Sanitised(const Json& j) {
  if (j.is_string()) return ValidUtf8(j.template get_ref<const std::string&>());
  if (j.is_array()) {
    Json out = Json::array();
    for (const auto& e : j) out.push_back(Sanitised(e));
    return out;
  }
  if (j.is_object()) {
    Json out = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it) out[ValidUtf8(it.key())] = Sanitised(it.value());
    return out;
  }
  return j;
}

template <class Json> std::string Dump(const Json& doc, int indent) {
  try {
    return doc.dump(indent);
  } catch (const nlohmann::json::type_error&) {
    // Only invalid text makes dump throw: the rare case pays for the copy.
    return Sanitised(doc).dump(indent);
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t bad = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceAt(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t bad = 0;
    size_t n = SequenceAt(text, i, bad);
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.append(kReplacement);
      i += bad;
    }
  }
  return out;
}

std::string DumpJson(const nlohmann::json& doc, int indent) { return Dump(doc, indent); }
std::string DumpJson(const nlohmann::ordered_json& doc, int indent) { return Dump(doc, indent); }

}  // namespace eng
