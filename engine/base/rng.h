#pragma once
// The one source of randomness: seeded, so a run with the same seed plays the same way.
#include <cstdint>

namespace eng {

// Whether the upper bound of an integer draw can come out. Every call says which it wants.
enum class Upper { Inclusive, Exclusive };

class Rng {
 public:
  explicit Rng(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // Uniform in [a, b], both ends included; a > b is read as [b, a].
  float Range(float a, float b);
  // Uniform whole number from a to b, b included or not as `upper` says. An empty range gives a.
  int RangeInt(int a, int b, Upper upper);
  // Uniform in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  // The game-wide generator; `--seed` seeds it and tests reseed it.
  static Rng& Global();
  static void ResetGlobal(uint64_t seed = 1) { Global().Seed(seed); }

 private:
  uint64_t s_[4];
};

}  // namespace eng
