// What a frame pays the preference store for a balance change, on a real file in
// a fresh folder under the system's temporary folder:
//   - HandOver: the frame's end now (the writer thread commits it);
//   - SaveSoon: a durable request, as a coin or spin change makes one;
//   - Flush: the frame waiting for the commit, as every frame's end did before;
//   - Save: the frame waiting for the disk, as every balance change did before.
// Also counts the heap allocations of a frame (every thread's, the writer's too).
//
//   build/release/bench/storage/bench_storage
#include <benchmark/benchmark.h>

#include "bench/common/alloc_counter.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/temp_folder.h"

namespace {

using engine::PreferenceStore;

enum class Ending { HandOver, SaveSoon, Flush, Save };

void Frames(benchmark::State& state, Ending ending) {
  engine::testing::TempFolder folder("tessel-bench-store");
  PreferenceStore store(folder.path());
  int frame = 0;
  const auto one = [&] {
    ++frame;
    store.SetInt("num_coins", frame);
    store.SetInt("num_slotmachine_spins", frame / 2);
    switch (ending) {
      case Ending::HandOver: store.HandOver(); break;
      case Ending::SaveSoon:
        store.SaveSoon();
        store.HandOver();
        break;
      case Ending::Flush: benchmark::DoNotOptimize(store.Flush()); break;
      case Ending::Save: benchmark::DoNotOptimize(store.Save()); break;
    }
  };
  for (int i = 0; i < 200; ++i) one();  // the map nodes settle
  const long before = bench::AllocationCount();
  for (auto _ : state) one();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(double(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_FrameHandOver(benchmark::State& state) { Frames(state, Ending::HandOver); }
void BM_FrameSaveSoon(benchmark::State& state) { Frames(state, Ending::SaveSoon); }
void BM_FrameWaitsForCommit(benchmark::State& state) { Frames(state, Ending::Flush); }
void BM_FrameWaitsForDisk(benchmark::State& state) { Frames(state, Ending::Save); }

BENCHMARK(BM_FrameHandOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSaveSoon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWaitsForCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWaitsForDisk)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
