/*
 * Takes a cloud text through decoding and a check of every key and value, then compares the result
 * with the store or copies it over. The two Take functions write each value to both the store and
 * the dictionary, so that the two agree on it. None of the functions here calls Save on the store.
 */
#include "game/progress/cloud_merge.h"

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "game/progress/cloud_keys.h"

namespace game {

namespace {
constexpr size_t kShownPieces = 10;
}  // namespace

SaveDictionary ReadCloudText(std::string_view text, std::vector<SaveDictionaryProblem>* skipped) {
  if (text.size() > eng::kCloudSaveLimit) {
    eng::Log::Warn("cloud save text of ", text.size(), " bytes refused: a saved game holds at most ", eng::kCloudSaveLimit);
    return {};
  }
  std::vector<SaveDictionaryProblem> problems;
  SaveDictionary decoded = DecodeSaveDictionary(text, &problems);
  SaveDictionary kept;
  // A bad piece costs only itself: the others are still kept, and its reason joins those found by
  // the decoder.
  for (const auto& [key, value] : decoded) {
    auto range = SyncedKeyRange(key);
    if (!range) problems.push_back({key + "#" + std::to_string(value), "the game does not synchronise that key"});
    else if (!range->Contains(value))
      problems.push_back({key + "#" + std::to_string(value),
                          "the value is outside " + std::to_string(range->min) + "-" + std::to_string(range->max)});
    else kept.Set(key, value);
  }
  eng::CappedLog log(eng::LogLevel::Warn, kShownPieces);
  for (const auto& p : problems) {
    // The piece is outside input: keep the line short and printable.
    std::string shown = p.piece.substr(0, 80);
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and so be
    // replaced as well.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    log.Add("cloud save piece \"", shown, "\" skipped: ", p.reason);
  }
  log.Finish("cloud save pieces skipped");
  if (skipped) skipped->insert(skipped->end(), problems.begin(), problems.end());
  return kept;
}

bool CloudDiffersFromStore(const SaveDictionary& cloud, const eng::PreferencesStore& store) {
  // Looks one way only: a key the store has and the cloud lacks makes no difference.
  for (const auto& [key, value] : cloud)
    if (!store.HasKey(key) || store.GetInt(key) != value) return true;
  return false;
}

int TakeHigherCloudValues(const SaveDictionary& cloud, eng::PreferencesStore& store, SaveDictionary& local) {
  int written = 0;
  for (const auto& [key, value] : cloud) {
    if (IsCloudSettingKey(key)) continue;
    // Cloud 3 over local 2 is written, 2 over 3 is not; a missing key is written even when the
    // cloud value is 0.
    if (!store.HasKey(key) || store.GetInt(key) < value) {
      store.SetInt(key, value);
      local.Set(key, value);
      ++written;
    }
  }
  return written;
}

bool TakeCloudSetting(std::string_view key, const SaveDictionary& cloud, eng::PreferencesStore& store,
                      SaveDictionary& local) {
  auto value = cloud.Get(key);
  if (!value) return false;
  store.SetInt(key, *value);
  local.Set(key, *value);
  return true;
}

}  // namespace game
