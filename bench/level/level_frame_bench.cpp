// The real level scene at its busiest: the four reels spinning while the board
// cascades. The scene is the game's own "GameScene" in a headless world (manual
// clock at 60 frames a second, no window, no sound device); a driver keeps the
// slot machine spinning and drags a random legal swap whenever the board is
// still. Only frames with reels spinning and the board moving count: their
// update time (the whole frame step; nothing draws headless), mean and worst,
// and the heap allocations they make once the pools are warm.
//
//   build/release/bench/level/bench_level
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/common/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "game/board/game_board.h"
#include "game/board/list_shuffle.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/play/game_scene.h"
#include "game/play/play_scenes.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace {

using Tessel::Game::Common::GameBoard;
using Tessel::Game::Scenes::GameScene;

// 9 x 9 with every candy colour; its limit is topped up so it never ends.
constexpr int kLevel = 23;
constexpr int kWarmUpFrames = 6000;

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

struct BusyLevel {
  BusyLevel() : headless(60, 4321), rng(17) {
    engine::Screen::SetSize(540, 960);
    engine::Screen::ClearSafeArea();
    Tessel::Game::Scenes::RegisterPlayScenes();
    Tessel::Core::ListShuffle::Seed(5);
    GameScene::defaultLevel = kLevel;
    engine::World& world = headless.world();
    world.LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
    headless.RunFrames(1);
    scene = world.FindObjectOfType<GameScene>(true);
    board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
    slot = world.FindObjectOfType<SlotMachine::SlotMachineManager>(true);
    if (board == nullptr || slot == nullptr) return;
    slot->rand.Seed(9);
    auto* input = world.CreateObject("BenchInput")->AddComponent<BoardInput>();
    input->board = board;
    input->slot = slot;
    headless.RunUntil([this] { return scene->gameStarted && Still(); }, 30.0);
    if (auto* root = Tessel::Game::Common::PuzzleMatchManager::instance; root != nullptr && root->spinsSystem) {
      root->spinsSystem->BuySpins(1'000'000);
    }
  }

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
    const std::vector<GameBoard::Swap> swaps = board->DetectPossibleSwaps();
    const engine::Camera* camera = engine::Camera::Main();
    if (swaps.empty() || camera == nullptr) return;
    const GameBoard::Swap& swap = swaps[rng() % swaps.size()];
    const engine::SceneObject* a = swap.tileA.Get();
    const engine::SceneObject* b = swap.tileB.Get();
    if (a == nullptr || b == nullptr) return;
    headless.PointerDown(camera->WorldToScreen(a->Position()));
    dragTo = camera->WorldToScreen(b->Position());
    dragStep = 2;
  }

  engine::testing::HeadlessWorld headless;
  std::mt19937_64 rng;
  GameScene* scene = nullptr;
  GameBoard* board = nullptr;
  SlotMachine::SlotMachineManager* slot = nullptr;
  engine::Vec2 dragTo{};
  int dragStep = 0;
};

void BM_BusiestLevelFrame(benchmark::State& state) {
  BusyLevel level;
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
  long busyFrames = 0;
  long allocations = 0;
  double totalMicros = 0.0;
  double worstMicros = 0.0;
  std::vector<double> busyMicros;
  busyMicros.reserve(std::size_t(state.max_iterations));
  for (auto _ : state) {
    level.Drive();
    const bool busy = level.Busy();
    const long allocsBefore = bench::AllocationCount();
    bench::TraceAllocations(busy);
    const auto start = std::chrono::steady_clock::now();
    level.headless.world().Step();
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    bench::TraceAllocations(false);
    const long made = bench::AllocationCount() - allocsBefore;
    state.SetIterationTime(micros * 1e-6);
    if (!busy) continue;
    ++busyFrames;
    totalMicros += micros;
    worstMicros = std::max(worstMicros, micros);
    allocations += made;
    busyMicros.push_back(micros);
  }
  // The worst frames on a shared machine include the times it ran something else.
  std::sort(busyMicros.begin(), busyMicros.end());
  const auto percentile = [&busyMicros](double p) {
    return busyMicros.empty() ? 0.0
                              : busyMicros[std::min(busyMicros.size() - 1, std::size_t(p * double(busyMicros.size())))];
  };
  state.counters["busy_p50_us"] = percentile(0.50);
  state.counters["busy_p99_us"] = percentile(0.99);
  const double perFrame = busyFrames > 0 ? 1.0 / double(busyFrames) : 0.0;
  state.counters["busy_frames"] = double(busyFrames);
  state.counters["busy_mean_us"] = totalMicros * perFrame;
  state.counters["busy_worst_us"] = worstMicros;
  state.counters["allocs_per_busy_frame"] = double(allocations) * perFrame;
  state.counters["moves"] = double(moves - movesBefore);
  state.SetLabel("level 23 scene, reels spinning while the board cascades");
}
BENCHMARK(BM_BusiestLevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
