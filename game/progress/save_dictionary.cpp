/*
 * Keeps the entries in the order they were first set and finds them through slots_, an
 * open-addressed hash index over them. A slot holds an entry's position plus one, and 0 means
 * free. Set grows the index before it searches, so at least half of the slots stay free and Find
 * meets its key or a free slot. The text form is one "key#value$" piece per entry; decoding
 * reports a bad piece, when asked to, and goes on with the next.
 */
#include "game/progress/save_dictionary.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace game {

namespace {
size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

size_t SaveDictionary::Find(std::string_view key, size_t hash) const {
  // The slot holding the key, or the free slot where it would go.
  size_t mask = slots_.size() - 1;
  // Needs a power-of-two size for the mask and a free slot to stop at, so slots_ must not be
  // empty: Get checks that and Set grows first.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint32_t s = slots_[i];
    if (s == 0 || entries_[s - 1].first == key) return i;
  }
}

void SaveDictionary::Grow(size_t slots) {
  size_t n = 16;
  while (n < slots) n *= 2;
  slots_.assign(n, 0);
  for (size_t e = 0; e < entries_.size(); ++e) {
    size_t mask = n - 1;
    size_t i = HashKey(entries_[e].first) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(e + 1);
  }
}

void SaveDictionary::Set(std::string_view key, int32_t value) {
  // With 8 entries in 16 slots the ninth asks for 18 and gets 32. Growing moves the entries'
  // slots, so it has to come before Find.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow((entries_.size() + 1) * 2);
  size_t hash = HashKey(key);
  size_t i = Find(key, hash);
  if (slots_[i] != 0) {
    entries_[slots_[i] - 1].second = value;
    return;
  }
  entries_.emplace_back(std::string(key), value);
  slots_[i] = static_cast<uint32_t>(entries_.size());
}

void SaveDictionary::reserve(size_t n) {
  entries_.reserve(n);
  if (n * 2 > slots_.size()) Grow(n * 2);
}

std::optional<int32_t> SaveDictionary::Get(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  size_t i = Find(key, HashKey(key));
  if (slots_[i] == 0) return std::nullopt;
  return entries_[slots_[i] - 1].second;
}

void SaveDictionary::clear() {
  entries_.clear();
  slots_.clear();
}

std::string EncodeSaveDictionary(const SaveDictionary& dict) {
  std::string out;
  size_t size = 0;
  // The 13 covers "#", "$" and the longest value, the 11 characters of -2147483648.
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
  // from_chars would accept a minus of its own, so a digit is required here and "--5" is refused.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  // Held in 64 bits because 2147483648 is out of range by itself but becomes the lowest valid
  // value with its minus.
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}
}  // namespace

SaveDictionary DecodeSaveDictionary(std::string_view text, std::vector<SaveDictionaryProblem>* problems) {
  SaveDictionary dict;
  if (text.size() <= 1) return dict;
  dict.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '$')) + 1);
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
    // For a repeated key the last value wins, in the place of the first.
    dict.Set(key, *parsed);
  }
  return dict;
}

}  // namespace game
