// In-place shuffle with one generator of its own, so shuffles do not disturb the
// sequence that the board draws its candies from. The generator is made once
// and seeded by the platform's entropy; replays, the simulator and tests seed it
// with Seed() to shuffle the same way every time.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/random.h"

namespace Tessel::Core {

class ListShuffle {
 public:
  // Fisher-Yates from the back: while n > 1, draw k in [0, n), swap items k and
  // n - 1, decrease n. Fewer than two items stay as they are.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    Shuffle(list, Generator());
  }
  // The same with another generator (the board's rules on a copy of the game).
  template <class T>
  static void Shuffle(std::vector<T>& list, engine::Rng& generator) {
    std::size_t n = list.size();
    while (n > 1) {
      const auto k = static_cast<std::size_t>(generator.Range(0, static_cast<int>(n)));
      --n;
      using std::swap;
      swap(list[k], list[n]);
    }
  }

  // Restarts the shared generator, for replays and tests.
  static void Seed(std::uint64_t seed) { Generator().Seed(seed); }
  // The shared generator itself, for rules that shuffle as the game does.
  static engine::Rng& SharedGenerator() { return Generator(); }

 private:
  static engine::Rng& Generator() {
    static engine::Rng generator{(std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}()};
    return generator;
  }
};

}  // namespace Tessel::Core
