// Encoding and decoding a 500-entry save dictionary (the target is 50 µs for the pair).
#include <string>

#include <benchmark/benchmark.h>

#include "game/progress/save_dictionary.h"

namespace {
// Both loops run until size() reaches a target, so they end only because the generated keys are
// new ones. Five fixed keys and 20 full rooms of 21 entries give 425; room 21 adds its own key and
// levels 1 to 14 to reach 440, and e1 to e60 make 500.
game::SaveDictionary FiveHundredEntries() {
  game::SaveDictionary dict;
  dict.Set("RED_BLOOD_STATE_KEY", 1);
  dict.Set("SOUND_SETTING_KEY", 1);
  dict.Set("MUSIC_SETTING_KEY", 1);
  dict.Set("207_ERROR_WAS_SHOWED_KEY", 0);
  dict.Set("ERROR_404_KEY", 0);
  for (int room = 1; dict.size() < 440; ++room) {
    dict.Set("room_" + std::to_string(room), 2);
    // The size is tested here too, or the last room would run past 440. Values stay within 1 to 5:
    // room 3, level 4 gives 1 + 12 % 5 = 3.
    for (int level = 1; level <= 20 && dict.size() < 440; ++level)
      dict.Set("c" + std::to_string(room) + "-" + std::to_string(level), 1 + (room * level) % 5);
  }
  for (int e = 1; dict.size() < 500; ++e) dict.Set("e" + std::to_string(e), 1 + e % 5);
  return dict;
}

void BM_SaveDictionaryRoundTrip(benchmark::State& state) {
  const game::SaveDictionary dict = FiveHundredEntries();
  for (auto _ : state) {
    std::string text = game::EncodeSaveDictionary(dict);
    game::SaveDictionary back = game::DecodeSaveDictionary(text);
    benchmark::DoNotOptimize(back);
  }
  // Counts entries, not round trips, so the reported rate is entries per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dict.size()));
}
BENCHMARK(BM_SaveDictionaryRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_SaveDictionaryEncode(benchmark::State& state) {
  const game::SaveDictionary dict = FiveHundredEntries();
  for (auto _ : state) benchmark::DoNotOptimize(game::EncodeSaveDictionary(dict));
}
BENCHMARK(BM_SaveDictionaryEncode)->Unit(benchmark::kMicrosecond);

void BM_SaveDictionaryDecode(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed.
  const std::string text = game::EncodeSaveDictionary(FiveHundredEntries());
  for (auto _ : state) benchmark::DoNotOptimize(game::DecodeSaveDictionary(text));
}
BENCHMARK(BM_SaveDictionaryDecode)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
