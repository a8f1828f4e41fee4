// Reclaiming a pool between plays (what the simulator does after every play,
// for every pool of the board): a pool of N candies, all of them made at the
// start, is reclaimed (and initialised again, untimed). The time should grow
// with N, not with N squared.
//
//   build/release/bench/board/bench_board --benchmark_filter=Reclaim
#include <benchmark/benchmark.h>

#include "engine/testing/headless_world.h"
#include "game/board/board_templates.h"
#include "game/core/object_pool.h"

namespace {

using namespace Tessel::Game::Common;

void BM_ReclaimPool(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  engine::testing::HeadlessWorld headless(60, 1234);
  BoardTemplates::Register();
  engine::SceneObject* holder = headless.world().CreateObject("Pool");
  auto* pool = holder->AddComponent<Tessel::Core::ObjectPool>();
  pool->prefab = BoardTemplates::CandyPath(CandyColor::Red);
  pool->initialSize = size;
  pool->Initialize();
  headless.RunFrames(1);
  for (auto _ : state) {
    pool->Reclaim();
    state.PauseTiming();  // the next scene's Initialize is not the reclaim's
    pool->Initialize();
    state.ResumeTiming();
  }
  state.SetComplexityN(size);
  state.SetLabel(std::to_string(size) + " instances");
}
BENCHMARK(BM_ReclaimPool)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
