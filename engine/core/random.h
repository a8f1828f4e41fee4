// Seedable random numbers with a fixed algorithm (xoshiro256**) and our own range
// functions, so one seed gives the same game with every standard library.
#pragma once

#include <cstdint>

namespace engine {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x5EEDu) { Seed(seed); }

  void Seed(std::uint64_t seed);
  [[nodiscard]] std::uint64_t NextU64();
  // Uniform in [min, max); returns min when max <= min.
  [[nodiscard]] int Range(int min, int max);
  // Uniform in [min, max], both ends included.
  [[nodiscard]] float Range(float min, float max);
  // Uniform in [0, 1].
  [[nodiscard]] float Value();

 private:
  std::uint64_t s_[4]{};
};

// The one global generator the game draws from.
class Random {
 public:
  static void Seed(std::uint64_t seed) { Global().Seed(seed); }
  [[nodiscard]] static int Range(int min, int max) { return Global().Range(min, max); }
  [[nodiscard]] static float Range(float min, float max) { return Global().Range(min, max); }
  [[nodiscard]] static float Value() { return Global().Value(); }
  [[nodiscard]] static Rng& Global();
};

}  // namespace engine
