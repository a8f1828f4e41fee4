// One frame of a busy scene: 2,000 objects with an updating component, 1,000
// running tweens and 1,000 waiting tasks. Also counts heap allocations per
// steady-state frame (target: none).
//
//   build/release/bench/core/bench_core
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/alloc_counter.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"

namespace {

class Spinner : public engine::Component {
 protected:
  void Update() override {
    // Scaled by the frame's time: at 60 frames a second each step turns 1.5.
    auto& o = Object();
    o.SetLocalRotation(o.LocalRotation() + 90.0f * engine::Time::DeltaTime());
  }
};

// Never finishes, so the number of waiting tasks stays constant however long the benchmark runs.
engine::Task<> Waiter(double seconds) {
  for (;;) co_await engine::WaitSeconds(seconds);
}

struct BusyScene {
  BusyScene() : world(std::make_unique<engine::ManualClock>(60)) {
    for (int i = 0; i < 2000; ++i) {
      auto* o = world.CreateObject("o");
      o->SetLocalPosition({float(i % 50), float(i / 50)});
      auto* s = o->AddComponent<Spinner>();
      if (i < 1000) {
        // Loops without end, so no tween runs out while frames are measured; object 120 moves
        // between (20, 2) and (20, 3).
        engine::Tweens::Move(o, {float(i % 50), float(i / 50) + 1.0f}, 2.0f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::InOutSine);
        // Seven different waits, from 1.0 to 2.5 seconds, keep the tasks from all waking in the
        // same frame.
        s->StartTask(Waiter(1.0 + (i % 7) * 0.25));
      }
    }
    // At 60 steps a second this is two seconds, one full leg of each tween.
    for (int i = 0; i < 120; ++i) world.Step();  // settle buffers
  }
  engine::World world;
};

void BM_BusyFrame(benchmark::State& state) {
  BusyScene scene;
  for (auto _ : state) scene.world.Step();
  state.SetLabel("2000 objects, 1000 tweens, 1000 tasks");
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  BusyScene scene;
  long frames = 0;
  // Read after the scene is built and settled, so setup allocations stay out of the count.
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    scene.world.Step();
    ++frames;
  }
  const long after = bench::AllocationCount();
  state.counters["allocs_per_frame"] = frames ? double(after - before) / double(frames) : 0.0;
}
// A fixed count makes the average cover the same 600 frames, ten seconds of scene time, on each
// run.
BENCHMARK(BM_AllocationsPerSteadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
