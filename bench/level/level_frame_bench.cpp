// The real level scene at its busiest: the four reels spinning while the board
// cascades. The scene is the game's own "GameScene" in a headless world (manual
// clock at 60 frames a second, no window, no sound device); a driver keeps the
// slot machine spinning and drags a random legal swap whenever the board is
// still. Only frames with reels spinning and the board moving count: their
// update time (the whole frame step; nothing draws headless), mean and worst,
// and the heap allocations they make once the pools are warm.
//
// Every measured frame is recorded: its wall time, the thread's CPU time, the
// page faults and context switches the kernel counted for the thread, how long
// each part of the frame took and what the frame did. The worst frame is given
// three ways: raw; among the frames the kernel neither switched away from nor
// faulted in; and by CPU time. The worst frames are listed on stderr, and
// BENCH_FRAME_CSV=FILE writes every measured frame.
//
// The same seed gives the same play, frame for frame: BENCH_SEED=N picks
// another (default 1).
//
//   build/release/bench/level/bench_level
//   BENCH_SEED=7 BENCH_FRAME_CSV=/tmp/frames.csv build/release/bench/level/bench_level
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/board/game_board.h"
#include "game/common/goal.h"
#include "game/board/list_shuffle.h"
#include "game/board/tile_pool.h"
#include "game/core/object_pool.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/core/spins_system.h"
#include "game/play/game_scene.h"
#include "game/play/play_scenes.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace {

using Tessel::Game::Common::GameBoard;
using Tessel::Game::Scenes::GameScene;

// 9 x 9 with every candy colour; its limit is topped up and its goals kept
// open, so it never ends.
constexpr int kLevel = 23;
constexpr int kWarmUpFrames = 6000;
constexpr int kMeasuredFrames = 6000;

std::uint64_t SeedFromEnvironment() {
  const char* v = std::getenv("BENCH_SEED");
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : 1;
}

double NowMicros(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// The board takes the pointer only from the scene, which gives it to the slot
// machine while that is in: this hands it to the board meanwhile.
class BoardInput : public engine::Component {
 public:
  GameBoard* board = nullptr;
  SlotMachine::SlotMachineManager* slot = nullptr;

 protected:
  void Update() override {
    if (board != nullptr && slot != nullptr && slot->IsShown()) board->HandleInput();
  }
};

// Marks the frame's parts: a system added last (its EarlyUpdate ends the
// systems' early pass, its LateFrame the layout, its EndFrame the store flush
// and audio), and a component made last, whose LateUpdate ends the update.
struct PhaseProbe : engine::WorldSystem {
  double early = 0.0;
  double lateFrame = 0.0;
  double endFrame = 0.0;
  double lateUpdate = 0.0;
  void EarlyUpdate(engine::World&) override { early = NowMicros(CLOCK_MONOTONIC); }
  void LateFrame(engine::World&) override { lateFrame = NowMicros(CLOCK_MONOTONIC); }
  void EndFrame(engine::World&) override { endFrame = NowMicros(CLOCK_MONOTONIC); }
};

class LateUpdateMark : public engine::Component {
 public:
  PhaseProbe* probe = nullptr;

 protected:
  void LateUpdate() override {
    if (probe != nullptr) probe->lateUpdate = NowMicros(CLOCK_MONOTONIC);
  }
};

struct BusyLevel {
  explicit BusyLevel(std::uint64_t seed) : headless(60, 4321 + seed), rng(17 + seed) {
    engine::Screen::SetSize(540, 960);
    engine::Screen::ClearSafeArea();
    Tessel::Game::Scenes::RegisterPlayScenes();
    Tessel::Core::ListShuffle::Seed(5 + seed);
    GameScene::defaultLevel = kLevel;
    engine::World& world = headless.world();
    // Outside a frame the scene is built at once; it starts (and fills the
    // reels) in the next frame, so the slot machine's own generator is seeded
    // here: seeded later, the reels would start from the clock's seed.
    world.LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
    slot = world.FindObjectOfType<SlotMachine::SlotMachineManager>(true);
    if (slot != nullptr) slot->rand.Seed(9 + seed);
    headless.RunFrames(1);
    scene = world.FindObjectOfType<GameScene>(true);
    board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
    if (board == nullptr || slot == nullptr) return;
    auto* input = world.CreateObject("BenchInput")->AddComponent<BoardInput>();
    input->board = board;
    input->slot = slot;
    headless.RunUntil([this] { return scene->gameStarted && Still(); }, 30.0);
    // Endless: goals out of reach (and the limit topped up before each frame).
    for (const auto& goal : board->level->goals) {
      namespace C = Tessel::Game::Common;
      if (auto* g = dynamic_cast<C::ReachScoreGoal*>(goal.get())) g->score = 1'000'000'000;
      if (auto* g = dynamic_cast<C::CollectCandyGoal*>(goal.get())) g->amount = 1'000'000'000;
      if (auto* g = dynamic_cast<C::CollectElementGoal*>(goal.get())) g->amount = 1'000'000'000;
      if (auto* g = dynamic_cast<C::CollectSpecialBlockGoal*>(goal.get())) g->amount = 1'000'000'000;
      if (auto* g = dynamic_cast<C::CollectCollectableGoal*>(goal.get())) g->amount = 1'000'000'000;
    }
    if (auto* root = Tessel::Game::Common::PuzzleMatchManager::instance; root != nullptr && root->spinsSystem) {
      root->spinsSystem->BuySpins(1'000'000);
    }
    // The headless mixer records every play for tests; the game's device mixer
    // records nothing, and neither does this one here.
    if (engine::AudioMixer* mixer = engine::Audio::Mixer()) mixer->SetListener(nullptr);
    world.AddSystem(&probe);
    world.CreateObject("BenchLateUpdateMark")->AddComponent<LateUpdateMark>()->probe = &probe;
  }
  ~BusyLevel() { headless.world().RemoveSystem(&probe); }
  BusyLevel(const BusyLevel&) = delete;
  BusyLevel& operator=(const BusyLevel&) = delete;

  [[nodiscard]] bool Ready() const { return board != nullptr && slot != nullptr && scene->gameStarted; }
  [[nodiscard]] bool Still() const {
    return !board->currentlySwapping && !board->InputLocked() && board->_applyGravityAsyncCount == 0;
  }
  [[nodiscard]] bool Busy() const { return slot->IsSpinning() && !Still(); }

  // Before each frame: keep the machine in and spinning, and start a drag when
  // the board is still (down, move, up over three frames).
  void Drive() {
    board->currentLimit = std::max(board->currentLimit, 60);

    if (!slot->IsShown() && !slot->IsSliding()) slot->Show(true);
    if (slot->IsShown() && !slot->IsSliding() && !slot->IsSpinning() && !slot->isRewarding) slot->Spin();
    if (dragStep > 0) {
      if (dragStep == 2) headless.PointerMove(dragTo);
      if (dragStep == 1) headless.PointerUp(dragTo);
      --dragStep;
      return;
    }
    if (!Still()) return;
    board->DetectPossibleSwaps(swaps);
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) return;
    // The machine's panel lies over the board and would take the pointer: its
    // pictures let it through (a button stays one, and its tiles are left out),
    // and so do the reel tiles' colliders where they lie over a board tile.
    engine::UiSystem* ui = engine::UiSystem::For(headless.world());
    const auto reachable = [camera, ui](const engine::SceneObject* tile) {
      if (tile == nullptr) return false;
      const engine::Vec2 at = camera->WorldToScreen(tile->Position());
      for (engine::Graphic* g = ui != nullptr ? ui->Raycast(at) : nullptr; g != nullptr; g = ui->Raycast(at)) {
        if (g->Object().GetComponentInParent<engine::Selectable>() != nullptr) return false;
        g->raycastTarget = false;
      }
      const engine::BoxCollider2D* hit = engine::Physics2D::Raycast(tile->Position());
      return hit != nullptr && &hit->Object() == tile;
    };
    std::erase_if(swaps, [&reachable](const GameBoard::Swap& swap) {
      return !reachable(swap.tileA.Get()) || !reachable(swap.tileB.Get());
    });
    if (swaps.empty()) return;
    const GameBoard::Swap& swap = swaps[rng() % swaps.size()];
    headless.PointerDown(camera->WorldToScreen(swap.tileA.Get()->Position()));
    dragTo = camera->WorldToScreen(swap.tileB.Get()->Position());
    dragStep = 2;
  }

  // Every pool of the board's, the effects' and the sound players' sets.
  [[nodiscard]] std::vector<Tessel::Core::ObjectPool*> Pools() const {
    std::vector<Tessel::Core::ObjectPool*> pools;
    if (board->tilePool) board->tilePool->Object().GetComponentsInChildren(pools, true);
    if (board->fxPool) board->fxPool->Object().GetComponentsInChildren(pools, true);
    if (auto* sounds = Tessel::Core::SoundManager::instance; sounds != nullptr && sounds->soundPool) {
      pools.push_back(sounds->soundPool.Get());
    }
    return pools;
  }
  [[nodiscard]] std::vector<int> PoolSizes() const {
    std::vector<int> made;
    for (const Tessel::Core::ObjectPool* pool : Pools()) made.push_back(pool->CreatedCount());
    return made;
  }

  engine::testing::HeadlessWorld headless;
  std::mt19937_64 rng;
  GameScene* scene = nullptr;
  GameBoard* board = nullptr;
  SlotMachine::SlotMachineManager* slot = nullptr;
  PhaseProbe probe;
  std::vector<GameBoard::Swap> swaps;
  engine::Vec2 dragTo{};
  int dragStep = 0;
};

struct Frame {
  std::int64_t index = 0;
  bool busy = false;
  // When it started (CLOCK_MONOTONIC, µs), to find it in a profile.
  double startUs = 0.0;
  double wallUs = 0.0;
  double cpuUs = 0.0;
  long minorFaults = 0;
  long majorFaults = 0;
  long involuntarySwitches = 0;
  long voluntarySwitches = 0;
  // The frame's parts, in µs: time and input and the systems' early pass;
  // starts, updates, tasks, tweens and late updates; layout; end-of-frame tasks,
  // store flush and audio; destroys and compaction.
  double earlyUs = 0.0;
  double updateUs = 0.0;
  double layoutUs = 0.0;
  double endUs = 0.0;
  double tailUs = 0.0;
  // What it did.
  bool spinStarted = false;
  bool reelsStopped = false;
  bool swapStarted = false;
  bool cascade = false;
  bool uiChanged = false;
  std::string popup;  // the popup the frame opened
  long treeChanges = 0;
  long objectsMade = 0;
  long allocations = 0;

  // Neither switched away from (preempted, or waiting on a file) nor faulting.
  [[nodiscard]] bool Calm() const {
    return involuntarySwitches == 0 && voluntarySwitches == 0 && minorFaults == 0 && majorFaults == 0;
  }
};

std::string Did(const Frame& f) {
  std::string s;
  auto add = [&s](const std::string& what) { s += (s.empty() ? "" : ",") + what; };
  if (f.spinStarted) add("spin");
  if (f.reelsStopped) add("reels-stop");
  if (f.swapStarted) add("swap");
  if (f.cascade) add("cascade");
  if (f.uiChanged) add("ui-layout");
  if (!f.popup.empty()) add("opened " + f.popup);
  if (f.objectsMade != 0) add("made " + std::to_string(f.objectsMade));
  if (f.allocations != 0) add("alloc " + std::to_string(f.allocations));
  if (f.voluntarySwitches != 0) add("waited");
  if (f.involuntarySwitches != 0) add("preempted");
  return s.empty() ? "-" : s;
}

void WriteCsv(const std::vector<Frame>& frames, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  std::fprintf(
      out,
      "frame,start_us,busy,wall_us,cpu_us,minflt,majflt,nivcsw,nvcsw,early_us,update_us,layout_us,end_us,tail_us,"
      "tree_changes,objects_made,allocs,did\n");
  for (const Frame& f : frames) {
    std::fprintf(out, "%lld,%.1f,%d,%.2f,%.2f,%ld,%ld,%ld,%ld,%.2f,%.2f,%.2f,%.2f,%.2f,%ld,%ld,%ld,%s\n",
                 static_cast<long long>(f.index), f.startUs, int(f.busy), f.wallUs, f.cpuUs, f.minorFaults,
                 f.majorFaults, f.involuntarySwitches, f.voluntarySwitches, f.earlyUs, f.updateUs, f.layoutUs, f.endUs,
                 f.tailUs, f.treeChanges, f.objectsMade, f.allocations, Did(f).c_str());
  }
  std::fclose(out);
}

void PrintWorst(std::vector<Frame> busy) {
  std::sort(busy.begin(), busy.end(), [](const Frame& a, const Frame& b) { return a.wallUs > b.wallUs; });
  std::fprintf(stderr,
               "worst busy frames: frame wall_us cpu_us minflt majflt nivcsw nvcsw | early update layout end tail (us) "
               "| did\n");
  for (std::size_t i = 0; i < busy.size() && i < 10; ++i) {
    const Frame& f = busy[i];
    std::fprintf(stderr, "  %5lld %8.1f %8.1f %4ld %2ld %2ld %2ld | %6.1f %7.1f %6.1f %6.1f %6.1f | %s\n",
                 static_cast<long long>(f.index), f.wallUs, f.cpuUs, f.minorFaults, f.majorFaults,
                 f.involuntarySwitches, f.voluntarySwitches, f.earlyUs, f.updateUs, f.layoutUs, f.endUs, f.tailUs,
                 Did(f).c_str());
  }
}

void BM_BusiestLevelFrame(benchmark::State& state) {
  const std::uint64_t seed = SeedFromEnvironment();
  // BENCH_ALLOC_TRACE=1 traces the busy frames' allocations; BENCH_ALLOC_TRACE=all
  // every measured frame's.
  const char* trace = std::getenv("BENCH_ALLOC_TRACE");
  const bool traceEveryFrame = trace != nullptr && std::string_view(trace) == "all";
  BusyLevel level(seed);
  if (!level.Ready()) {
    state.SkipWithError("the level scene did not start");
    return;
  }
  int moves = 0;
  level.board->SuccessMovePerformed.Subscribe([&moves] { ++moves; });
  for (int i = 0; i < kWarmUpFrames; ++i) {
    level.Drive();
    level.headless.world().Step();
  }
  const int movesBefore = moves;
  const std::vector<int> poolsBefore = level.PoolSizes();
  std::vector<Frame> frames;
  frames.reserve(std::size_t(state.max_iterations));
  engine::World& world = level.headless.world();
  PhaseProbe& probe = level.probe;
  for (auto _ : state) {
    level.Drive();
    Frame f;
    f.index = world.FrameCount() + 1;
    f.busy = level.Busy();
    const bool wasSpinning = level.slot->IsSpinning();
    const engine::SceneObject* popupBefore = level.scene->CurrentPopup();
    const bool wasSwapping = level.board->currentlySwapping;
    const int cascadesBefore = level.board->consecutiveCascades;
    const int gravityBefore = level.board->_applyGravityAsyncCount;
    const std::uint64_t uiBefore = world.UiTreeChanges();
    const std::uint64_t treeBefore = world.TreeChanges();
    const std::size_t objectsBefore = world.ObjectCount();
    rusage usageBefore{};
    getrusage(RUSAGE_THREAD, &usageBefore);
    const long allocsBefore = bench::AllocationCount();
    bench::TraceAllocations(f.busy || traceEveryFrame);
    const double cpuStart = NowMicros(CLOCK_THREAD_CPUTIME_ID);
    const double start = NowMicros(CLOCK_MONOTONIC);
    world.Step();
    const double end = NowMicros(CLOCK_MONOTONIC);
    const double cpuEnd = NowMicros(CLOCK_THREAD_CPUTIME_ID);
    bench::TraceAllocations(false);
    f.allocations = bench::AllocationCount() - allocsBefore;
    rusage usageAfter{};
    getrusage(RUSAGE_THREAD, &usageAfter);
    f.startUs = start;
    f.wallUs = end - start;
    f.cpuUs = cpuEnd - cpuStart;
    f.minorFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
    f.majorFaults = usageAfter.ru_majflt - usageBefore.ru_majflt;
    f.involuntarySwitches = usageAfter.ru_nivcsw - usageBefore.ru_nivcsw;
    f.voluntarySwitches = usageAfter.ru_nvcsw - usageBefore.ru_nvcsw;
    f.earlyUs = probe.early - start;
    f.updateUs = probe.lateUpdate - probe.early;
    f.layoutUs = probe.lateFrame - probe.lateUpdate;
    f.endUs = probe.endFrame - probe.lateFrame;
    f.tailUs = end - probe.endFrame;
    f.spinStarted = !wasSpinning && level.slot->IsSpinning();
    f.reelsStopped = wasSpinning && !level.slot->IsSpinning();
    f.swapStarted = !wasSwapping && level.board->currentlySwapping;
    f.cascade =
        level.board->consecutiveCascades != cascadesBefore || level.board->_applyGravityAsyncCount != gravityBefore;
    f.uiChanged = world.UiTreeChanges() != uiBefore;
    if (const engine::SceneObject* popup = level.scene->CurrentPopup(); popup != popupBefore && popup != nullptr) {
      f.popup = popup->Name();
    }
    f.treeChanges = long(world.TreeChanges() - treeBefore);
    f.objectsMade = long(world.ObjectCount()) - long(objectsBefore);
    state.SetIterationTime(f.wallUs * 1e-6);
    frames.push_back(f);
  }

  std::vector<Frame> busy;
  for (const Frame& f : frames) {
    if (f.busy) busy.push_back(f);
  }
  std::vector<double> walls;
  double totalWall = 0.0;
  double totalCpu = 0.0;
  double worst = 0.0;
  double worstCalm = 0.0;
  double worstCpu = 0.0;
  long switched = 0;
  long waited = 0;
  long faulted = 0;
  long allocations = 0;
  long steadyAllocations = 0;
  for (const Frame& f : frames) steadyAllocations += f.allocations;
  for (const Frame& f : busy) {
    walls.push_back(f.wallUs);
    totalWall += f.wallUs;
    totalCpu += f.cpuUs;
    worst = std::max(worst, f.wallUs);
    worstCpu = std::max(worstCpu, f.cpuUs);
    if (f.Calm()) worstCalm = std::max(worstCalm, f.wallUs);
    if (f.involuntarySwitches > 0) ++switched;
    if (f.voluntarySwitches > 0) ++waited;
    if (f.minorFaults > 0 || f.majorFaults > 0) ++faulted;
    allocations += f.allocations;
  }
  std::sort(walls.begin(), walls.end());
  const auto percentile = [&walls](double p) {
    return walls.empty() ? 0.0 : walls[std::min(walls.size() - 1, std::size_t(p * double(walls.size())))];
  };
  const double perFrame = busy.empty() ? 0.0 : 1.0 / double(busy.size());
  state.counters["busy_frames"] = double(busy.size());
  state.counters["busy_mean_us"] = totalWall * perFrame;
  state.counters["busy_cpu_mean_us"] = totalCpu * perFrame;
  state.counters["busy_p50_us"] = percentile(0.50);
  state.counters["busy_p99_us"] = percentile(0.99);
  // Raw; of the frames the kernel left alone (no context switch of either kind,
  // no page fault); and the thread's own CPU time.
  state.counters["busy_worst_us"] = worst;
  state.counters["busy_worst_calm_us"] = worstCalm;
  state.counters["busy_worst_cpu_us"] = worstCpu;
  state.counters["busy_preempted"] = double(switched);
  state.counters["busy_waited"] = double(waited);
  state.counters["busy_faulted"] = double(faulted);
  state.counters["allocs_per_busy_frame"] = double(allocations) * perFrame;
  state.counters["allocs_all_frames"] = double(steadyAllocations);
  // Pools that made instances during the measured frames: what they reserved fell short.
  const std::vector<Tessel::Core::ObjectPool*> pools = level.Pools();
  const std::vector<int> poolsAfter = level.PoolSizes();
  long grown = 0;
  for (std::size_t i = 0; i < pools.size() && i < poolsBefore.size(); ++i) {
    if (poolsAfter[i] == poolsBefore[i]) continue;
    grown += poolsAfter[i] - poolsBefore[i];
    std::fprintf(stderr, "pool %s grew from %d to %d (reserved %d)\n", pools[i]->Object().Name().c_str(),
                 poolsBefore[i], poolsAfter[i], pools[i]->ReservedCount());
  }
  state.counters["pool_growth"] = double(grown);
  state.counters["moves"] = double(moves - movesBefore);
  state.SetLabel("level 23 scene, reels spinning while the board cascades, seed " + std::to_string(seed));
  PrintWorst(busy);
  if (const char* csv = std::getenv("BENCH_FRAME_CSV"); csv != nullptr && *csv != '\0') WriteCsv(frames, csv);
}
BENCHMARK(BM_BusiestLevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);

}  // namespace

BENCHMARK_MAIN();
