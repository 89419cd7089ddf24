#include "game/progress/save_dictionary.h"

#include <charconv>
#include <climits>

namespace game {

void SaveDictionary::Set(std::string_view key, int32_t value) {
  auto [it, added] = index_.try_emplace(std::string(key), entries_.size());
  if (added) entries_.emplace_back(std::string(key), value);
  else entries_[it->second].second = value;
}

std::optional<int32_t> SaveDictionary::Get(std::string_view key) const {
  auto it = index_.find(std::string(key));
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second].second;
}

void SaveDictionary::clear() {
  entries_.clear();
  index_.clear();
}

std::string EncodeSaveDictionary(const SaveDictionary& dict) {
  std::string out;
  size_t size = 0;
  for (const auto& [k, v] : dict) size += k.size() + 13;
  out.reserve(size);
  char digits[16];
  for (const auto& [k, v] : dict) {
    out += k;
    out += '#';
    auto r = std::to_chars(digits, digits + sizeof(digits), v);
    out.append(digits, r.ptr);
    out += '$';
  }
  return out;
}

namespace {
// A decimal 32-bit integer with an optional sign, and nothing else.
std::optional<int32_t> ParseValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}
}  // namespace

SaveDictionary DecodeSaveDictionary(std::string_view text, std::vector<SaveDictionaryProblem>* problems) {
  SaveDictionary dict;
  if (text.size() <= 1) return dict;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('$', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    size_t hash = piece.find('#');
    if (hash == std::string_view::npos) {
      if (problems) problems->push_back({std::string(piece), "it has no \"#\""});
      continue;
    }
    std::string_view key = piece.substr(0, hash);
    std::string_view rest = piece.substr(hash + 1);
    // Parts after the second are ignored.
    std::string_view value = rest.substr(0, rest.find('#'));
    auto parsed = ParseValue(value);
    if (!parsed) {
      if (problems) problems->push_back({std::string(piece), "its value is not a 32-bit decimal integer"});
      continue;
    }
    dict.Set(key, *parsed);
  }
  return dict;
}

}  // namespace game
