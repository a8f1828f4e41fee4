// A move of the board's rules alone, no scene: a 9 x 9 grid of six colours, a
// random legal swap (Rules::FindPossibleSwaps), then cascades until the grid
// holds no line: Rules::FindMatches finds what resolves, Rules::SpecialCandyFor
// says which special candy a match leaves (on the swapped cell, else its first
// cell), striped, wrapped and colour-bomb candies caught in a clearing go off
// (a row or column, the 3 x 3 around, every candy of one colour), the columns
// fall and new candies come in from the top. A grid left without a legal swap
// is dealt again.
//
// Matching, the swap search and the choice of special candy are the game's own
// functions; clearing, the special candies' effects, falling and refilling are
// this benchmark's plain stand-ins until the board's rules for them are free of
// the scene too.
//
//   build/release/bench/board/bench_rules
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/common/alloc_counter.h"
#include "game/board/board_rules.h"
#include "game/board/color_grid.h"

namespace {

using Tessel::Game::Common::ColorGrid;
using Tessel::Game::Common::Match;
namespace Rules = Tessel::Game::Common::Rules;
using Kind = Rules::SpecialCandyKind;

constexpr int kSize = 9;
constexpr int kColors = 6;

class RulesBoard {
 public:
  explicit RulesBoard(std::uint64_t seed) : rng_(seed), grid_(kSize, kSize), special_(kSize * kSize, Kind::None) {
    cleared_.reserve(kSize * kSize);
    swaps_.reserve(2 * kSize * kSize);
    Deal();
  }

  // One move from the swap to a still grid; the cells cleared.
  int Move() {
    Rules::FindPossibleSwaps(grid_, swaps_);
    if (swaps_.empty()) {
      Deal();
      Rules::FindPossibleSwaps(grid_, swaps_);
      if (swaps_.empty()) return 0;
    }
    const Rules::CellSwap swap = swaps_[rng_() % swaps_.size()];
    grid_.Exchange(swap.a, swap.b);
    std::swap(special_[std::size_t(swap.a)], special_[std::size_t(swap.b)]);
    int clearedTotal = 0;
    bool first = true;
    for (int cascade = 0; cascade < 100; ++cascade) {
      const std::vector<const Match*>& matches = Rules::FindMatches(grid_, found_);
      if (matches.empty()) break;
      std::fill(mark_.begin(), mark_.end(), false);
      cleared_.clear();
      for (const Match* m : matches) {
        for (const int cell : m->cells) Clear(cell);
      }
      // New special candies, where the player swapped or where the match began.
      for (const Match* m : matches) {
        const Kind kind = Rules::SpecialCandyFor(*m, swap.b - swap.a == kSize);
        if (kind == Kind::None) continue;
        int at = m->cells.front();
        for (const int cell : m->cells) {
          if (first && (cell == swap.a || cell == swap.b)) at = cell;
        }
        pending_.push_back({at, kind, grid_.At(m->cells.front() % kSize, m->cells.front() / kSize)});
      }
      for (std::size_t i = 0; i < cleared_.size(); ++i) GoOff(cleared_[i]);  // may clear more
      for (const int cell : cleared_) grid_.Set(cell % kSize, cell / kSize, ColorGrid::kNoTile);
      for (const Pending& p : pending_) {
        grid_.Set(p.cell % kSize, p.cell / kSize, p.kind == Kind::ColorBomb ? ColorGrid::kNoCandy : p.color);
        special_[std::size_t(p.cell)] = p.kind;
      }
      pending_.clear();
      clearedTotal += int(cleared_.size());
      Fall();
      first = false;
    }
    return clearedTotal;
  }

 private:
  struct Pending {
    int cell;
    Kind kind;
    std::int8_t color;
  };

  std::int8_t RandomColor() { return std::int8_t(rng_() % kColors); }

  // Fills the grid with no line standing.
  void Deal() {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        special_[std::size_t(grid_.Index(x, y))] = Kind::None;
        do {
          grid_.Set(x, y, RandomColor());
        } while (Rules::HasLineAt(grid_, x, y));
      }
    }
  }

  void Clear(int cell) {
    if (cell < 0 || cell >= kSize * kSize || mark_[std::size_t(cell)]) return;
    mark_[std::size_t(cell)] = true;
    cleared_.push_back(cell);
  }

  // A special candy on a cleared cell goes off.
  void GoOff(int cell) {
    const Kind kind = special_[std::size_t(cell)];
    if (kind == Kind::None) return;
    special_[std::size_t(cell)] = Kind::None;
    const int x = cell % kSize;
    const int y = cell / kSize;
    switch (kind) {
      case Kind::StripedHorizontal:
        for (int i = 0; i < kSize; ++i) Clear(grid_.Index(i, y));
        break;
      case Kind::StripedVertical:
        for (int i = 0; i < kSize; ++i) Clear(grid_.Index(x, i));
        break;
      case Kind::Wrapped:
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx >= 0 && x + dx < kSize && y + dy >= 0 && y + dy < kSize) Clear(grid_.Index(x + dx, y + dy));
          }
        }
        break;
      case Kind::ColorBomb: {
        const std::int8_t color = RandomColor();
        for (int i = 0; i < kSize * kSize; ++i) {
          if (grid_.At(i % kSize, i / kSize) == color) Clear(i);
        }
        break;
      }
      case Kind::None: break;
    }
  }

  // Columns fall into the empty cells (y grows downwards); new candies come in from the top.
  void Fall() {
    for (int x = 0; x < kSize; ++x) {
      int write = kSize - 1;
      for (int y = kSize - 1; y >= 0; --y) {
        if (grid_.At(x, y) == ColorGrid::kNoTile) continue;
        if (write != y) {
          grid_.Set(x, write, grid_.At(x, y));
          special_[std::size_t(grid_.Index(x, write))] = special_[std::size_t(grid_.Index(x, y))];
          special_[std::size_t(grid_.Index(x, y))] = Kind::None;
        }
        --write;
      }
      for (; write >= 0; --write) {
        grid_.Set(x, write, RandomColor());
        special_[std::size_t(grid_.Index(x, write))] = Kind::None;
      }
    }
  }

  std::mt19937_64 rng_;
  ColorGrid grid_;
  std::vector<Kind> special_;
  std::vector<bool> mark_ = std::vector<bool>(kSize * kSize, false);
  std::vector<int> cleared_;
  std::vector<Pending> pending_;
  std::vector<Rules::CellSwap> swaps_;
  Rules::MatchSet found_;
};

void BM_RulesOnlyMove9x9(benchmark::State& state) {
  RulesBoard board(42);
  for (int i = 0; i < 1000; ++i) (void)board.Move();  // warm the buffers
  long cleared = 0;
  long moves = 0;
  const long allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    cleared += board.Move();
    ++moves;
  }
  const long allocs = bench::AllocationCount() - allocsBefore;
  state.counters["moves_per_s"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
  state.counters["cells_cleared_per_move"] = moves ? double(cleared) / double(moves) : 0.0;
  state.counters["allocs_per_move"] = moves ? double(allocs) / double(moves) : 0.0;
  state.SetLabel("9 x 9, six colours, random legal swaps, special candies on, no scene");
}
BENCHMARK(BM_RulesOnlyMove9x9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
