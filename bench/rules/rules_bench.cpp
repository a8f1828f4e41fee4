// A move of the board's rules alone, no scene: a 9 x 9 board of six colours,
// a random legal swap (Rules::FindPossibleSwaps), then Rules::MoveRules::PlayMove
// resolves it as the board does: matches, the special candies they leave,
// what striped, wrapped and colour-bomb candies take along, combos when two
// special candies are swapped, falls, refills and cascades until still. A board
// left without a legal swap is dealt again (outside the timing).
//
//   cmake --preset release && cmake --build --preset release --target bench_rules
//   build/release/bench/rules/bench_rules
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/common/alloc_counter.h"
#include "engine/core/random.h"
#include "game/board/board_rules.h"
#include "game/board/board_state.h"
#include "game/board/color_grid.h"
#include "game/board/move_rules.h"
#include "game/core/game_configuration.h"

namespace {

using namespace Tessel::Game::Common;

constexpr int kSize = 9;

class RulesBoard {
 public:
  explicit RulesBoard(std::uint64_t seed) : rng_(seed), draws_(seed + 1), shuffles_(seed + 2), rules_(&config_) {
    config_.defaultTileScore = 10;
    rules_.SetGenerators(draws_, shuffles_);
    swaps_.reserve(2 * kSize * kSize);
    report_.compliments.reserve(16);
    Deal();
  }

  // The legal swaps of the board now; false when there is none.
  bool FindSwaps() {
    grid_.Reset(kSize, kSize);
    for (int i = 0; i < state_.Size(); ++i) {
      const Rules::Cell& c = state_.At(i);
      grid_.Set(i % kSize, i / kSize, c.IsCandy() ? static_cast<std::int8_t>(c.color) : ColorGrid::kNoCandy);
    }
    Rules::FindPossibleSwaps(grid_, swaps_);
    // Two special candies side by side swap as a combo, line or not.
    for (int i = 0; i < state_.Size(); ++i) {
      for (const int j : {i + 1, i + kSize}) {
        if ((j == i + 1 && i % kSize == kSize - 1) || j >= state_.Size()) continue;
        if (Rules::ComboFor(state_.At(i).piece, state_.At(j).piece) != Rules::ComboKind::None) {
          swaps_.push_back({i, j});
        }
      }
    }
    return !swaps_.empty();
  }

  // One move from the swap to a still board; the gravity passes it took.
  int Move() {
    const Rules::CellSwap swap = swaps_[rng_() % swaps_.size()];
    const bool fromA = (rng_() & 1U) != 0;
    rules_.PlayMove(state_, fromA ? swap.a : swap.b, fromA ? swap.b : swap.a, report_);
    return report_.passes;
  }

  // A fresh board with no line standing.
  void Deal() {
    state_.Reset(kSize, kSize);
    state_.availableColors = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                              CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) state_.Place(x, y, rules_.CreateTile(state_, x, y, false));
    }
    state_.gameState.Reset();
  }

  [[nodiscard]] int Score() const { return state_.gameState.score; }

 private:
  std::mt19937_64 rng_;
  engine::Rng draws_;
  engine::Rng shuffles_;
  GameConfiguration config_;
  Rules::MoveRules rules_;
  Rules::BoardState state_;
  Rules::MoveReport report_;
  ColorGrid grid_;
  std::vector<Rules::CellSwap> swaps_;
};

void BM_RulesOnlyMove9x9(benchmark::State& state) {
  RulesBoard board(42);
  for (int i = 0; i < 1000; ++i) {
    if (!board.FindSwaps()) board.Deal();
    if (board.FindSwaps()) (void)board.Move();
  }
  long passes = 0;
  long moves = 0;
  long deals = 0;
  const long allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    if (!board.FindSwaps()) {
      state.PauseTiming();
      board.Deal();
      ++deals;
      const bool any = board.FindSwaps();
      state.ResumeTiming();
      if (!any) continue;
    }
    passes += board.Move();
    ++moves;
  }
  const long allocs = bench::AllocationCount() - allocsBefore;
  state.counters["moves_per_s"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
  state.counters["passes_per_move"] = moves ? double(passes) / double(moves) : 0.0;
  state.counters["allocs_per_move"] = moves ? double(allocs) / double(moves) : 0.0;
  state.counters["deals"] = double(deals);
  state.SetLabel("9 x 9, six colours, random legal swaps and combos, the board's rules, no scene");
}
BENCHMARK(BM_RulesOnlyMove9x9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
