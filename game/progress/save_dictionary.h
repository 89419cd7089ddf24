#pragma once
// The save dictionary: the synchronised part of the store, an insertion-ordered map from key to
// 32-bit integer. Its text form is key "#" value "$" per entry, in insertion order; the same text
// is the cloud payload.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class SaveDictionary {
 public:
  using Entry = std::pair<std::string, int32_t>;

  // Adds the key at the end, or overwrites its value where it stands.
  void Set(std::string_view key, int32_t value);
  std::optional<int32_t> Get(std::string_view key) const;
  bool Contains(std::string_view key) const { return Get(key).has_value(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();
  // Room for `n` entries without growing.
  void reserve(size_t n);
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const SaveDictionary& o) const { return entries_ == o.entries_; }

 private:
  // Where a key's entry is: an open-addressing table of entry positions + 1 (0: free), at most
  // half full, so a lookup needs no allocation and the keys are kept once, in the entries.
  size_t Find(std::string_view key, size_t hash) const;
  void Grow(size_t slots);
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
};

// One piece of a text that could not be read, and why.
struct SaveDictionaryProblem {
  std::string piece;
  std::string reason;
};

// Encodes in insertion order; an empty map gives the empty text.
std::string EncodeSaveDictionary(const SaveDictionary& dict);
// Decodes a text; a piece without "#" or whose value is not a 32-bit decimal integer is left out
// (and reported in `problems` when given), the rest is kept.
SaveDictionary DecodeSaveDictionary(std::string_view text, std::vector<SaveDictionaryProblem>* problems = nullptr);

}  // namespace game
