#include "engine/base/rng.h"

namespace eng {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Rng::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**: fast, and the same sequence on every compiler and build.
uint64_t Rng::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

float Rng::Range(float a, float b) {
  if (a > b) { float t = a; a = b; b = t; }
  // 24 random bits over 2^24 - 1 steps, so that both ends can come out.
  double u = static_cast<double>(NextU64() >> 40) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int Rng::RangeInt(int a, int b, Upper upper) {
  int64_t lo = a, hi = b;
  if (upper == Upper::Exclusive) hi -= 1;
  if (hi < lo) return a;
  uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

Rng& Rng::Global() {
  static Rng rng(1);
  return rng;
}

}  // namespace eng
