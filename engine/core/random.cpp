/*
 * Turns one seed into a repeatable stream of random numbers. Every draw goes through NextU64 and
 * changes the four state words, so one added draw shifts all later results. The integer Range may
 * draw repeatedly, the float functions once.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Rng::Seed(std::uint64_t seed) {
  // SplitMix advances seed on each pass, so even seed 0 gives four different words; an all-zero
  // state would yield zeros forever.
  for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t Rng::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Rng::Range(int min, int max) {
  if (max <= min) return min;
  // Widened because max - min can overflow int. For span 6 the loop rejects the top 4 values,
  // leaving equally many of each remainder.
  const std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
  // Rejection keeps the result unbiased.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do {
    v = NextU64();
  } while (v >= limit);
  return int(std::int64_t(min) + std::int64_t(v % span));
}

float Rng::Value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes 1.0 reachable.
  return float(NextU64() >> 40) / float((1u << 24) - 1u);
}

float Rng::Range(float min, float max) { return min + (max - min) * Value(); }

Rng& Random::Global() {
  static Rng rng(0x5EEDu);
  return rng;
}

}  // namespace engine
