// One move on a 9 x 9 level, from the swap to a still board: the pointer drags a
// random legal swap, then the manual clock steps 60 frames a second until no
// swap, gravity pass or lock remains. Also counts heap allocations and objects
// made in the world per move once the pools are warm (target: none).
//
//   build/boardrel/bench/board/bench_board
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/common/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "game/board/board_templates.h"
#include "game/board/file_utils.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_templates.h"

namespace {

using namespace Tessel::Game::Common;

// 9 x 9, plain candies only, a time limit: moves never run out.
constexpr int kLevel = 23;
constexpr int kWarmUpMoves = 300;

class InputDriver : public engine::Component {
 public:
  GameBoard* board = nullptr;

 protected:
  void Update() override {
    if (board != nullptr) board->HandleInput();
  }
};

// The board with its pools, a camera, the sound manager and the input driver,
// as the game scene has them.
struct BoardBench {
  BoardBench() : headless(60, 1234), rng(99) {
    engine::Screen::SetSize(540, 960);
    BoardTemplates::Register();
    Tessel::Core::RegisterSoundTemplates();
    engine::World& world = headless.world();
    {
      engine::World::BuildScope build(world);
      engine::SceneObject* eye = world.CreateObject("Main Camera");
      eye->SetTag("MainCamera");
      eye->AddComponent<engine::Camera>();
      engine::SceneObject* root = world.CreateObject("Board");
      engine::SceneObject* tiles = engine::Templates::Instantiate(BoardTemplates::kTilePool, root);
      engine::SceneObject* effects = engine::Templates::Instantiate(BoardTemplates::kFxPool, root);
      board = root->AddComponent<GameBoard>();
      board->tilePool = tiles->GetComponent<TilePool>();
      board->fxPool = effects->GetComponent<FxPool>();
      driver = world.CreateObject("Driver")->AddComponent<InputDriver>();
      driver->board = board;
    }
    board->InitializeObjectPools();
    engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
    engine::Prefs::SetInt(PrefKeys::kSoundEnabled, 1);
    board->gameConfig = std::make_shared<GameConfiguration>();
    headless.RunFrames(1);
    Rebuild();
  }

  void Rebuild() {
    board->ResetLevelData(std::make_shared<Level>(Tessel::Core::FileUtils::LoadJsonFile<Level>(LevelPath(kLevel))));
    Settle();
  }

  bool Still() const {
    return !board->currentlySwapping && !board->InputLocked() && board->_applyGravityAsyncCount == 0;
  }

  void Settle() {
    while (!Still()) {
      headless.world().Step();
      ++frames;
    }
  }

  engine::Vec2 ScreenOf(const Tile& tile) const {
    return engine::Camera::Main()->WorldToScreen(
        board->tilePositions[static_cast<std::size_t>(board->CellIndex(tile.x, tile.y))]);
  }

  // Picks a legal swap; false when the board has none (the caller rebuilds).
  bool Pick(const Tile*& from, const Tile*& to) {
    swaps = board->DetectPossibleSwaps();
    if (swaps.empty()) return false;
    const GameBoard::Swap& swap = swaps[rng() % swaps.size()];
    const engine::SceneObject* a = swap.tileA.Get();
    const engine::SceneObject* b = swap.tileB.Get();
    if (a == nullptr || b == nullptr) return false;
    from = a->GetComponent<Tile>();
    to = b->GetComponent<Tile>();
    if ((rng() & 1U) != 0) std::swap(from, to);
    return from != nullptr && to != nullptr;
  }

  // One move from the swap to a still board.
  void Move(const Tile& from, const Tile& to) {
    const engine::Vec2 a = ScreenOf(from);
    const engine::Vec2 b = ScreenOf(to);
    headless.PointerDown(a);
    headless.world().Step();
    headless.PointerMove(b);
    headless.world().Step();
    headless.PointerUp(b);
    headless.world().Step();
    frames += 3;
    Settle();
  }

  // One move, rebuilding first when the board has none.
  void PlayOne() {
    const Tile* from = nullptr;
    const Tile* to = nullptr;
    if (!Pick(from, to)) {
      Rebuild();
      if (!Pick(from, to)) return;
    }
    Move(*from, *to);
  }

  // The candy colours of the grid, folded (-1 for a cell without a candy).
  std::uint32_t BoardHash() const {
    std::uint32_t h = 2166136261u;
    for (int y = 0; y < board->Height(); ++y) {
      for (int x = 0; x < board->Width(); ++x) {
        const Candy* candy = board->CandyAt(x, y);
        h = (h ^ static_cast<std::uint32_t>(candy != nullptr ? static_cast<int>(candy->color) : -1)) * 16777619u;
      }
    }
    return h % 1000000u;  // a counter is a double: keep it exact
  }

  int PoolCreated() {
    std::vector<Tessel::Core::ObjectPool*> pools;
    for (engine::SceneObject* root : headless.world().Roots()) root->GetComponentsInChildren(pools, true);
    int created = 0;
    for (auto* pool : pools) created += pool->CreatedCount();
    return created;
  }

  engine::testing::HeadlessWorld headless;
  std::mt19937_64 rng;
  GameBoard* board = nullptr;
  InputDriver* driver = nullptr;
  std::vector<GameBoard::Swap> swaps;
  long frames = 0;
};

void BM_ResolveMove9x9(benchmark::State& state) {
  BoardBench bench;
  for (int i = 0; i < kWarmUpMoves; ++i) bench.PlayOne();
  long moves = 0;
  long rebuilds = 0;
  const long framesBefore = bench.frames;
  for (auto _ : state) {
    const Tile* from = nullptr;
    const Tile* to = nullptr;
    if (!bench.Pick(from, to)) {
      state.PauseTiming();
      bench.Rebuild();
      ++rebuilds;
      const bool picked = bench.Pick(from, to);
      state.ResumeTiming();
      if (!picked) continue;
    }
    bench.Move(*from, *to);
    ++moves;
  }
  state.counters["frames_per_move"] = moves ? double(bench.frames - framesBefore) / double(moves) : 0.0;
  state.counters["rebuilds"] = double(rebuilds);
  state.SetLabel("level 23, 9 x 9, 60 fps manual clock");
}
BENCHMARK(BM_ResolveMove9x9)->Unit(benchmark::kMillisecond);

void BM_AllocationsPerMove(benchmark::State& state) {
  BoardBench bench;
  for (int i = 0; i < kWarmUpMoves; ++i) bench.PlayOne();
  long moves = 0;
  long allocations = 0;
  const long framesBefore = bench.frames;
  const std::size_t objectsBefore = bench.headless.world().ObjectCount();
  const int poolBefore = bench.PoolCreated();
  for (auto _ : state) {
    const Tile* from = nullptr;
    const Tile* to = nullptr;
    // Picking a swap and rebuilding are the benchmark's own work, not the move's.
    if (!bench.Pick(from, to)) {
      bench.Rebuild();
      if (!bench.Pick(from, to)) continue;
    }
    const long before = bench::AllocationCount();
    bench.Move(*from, *to);
    allocations += bench::AllocationCount() - before;
    ++moves;
  }
  const double perMove = moves ? 1.0 / double(moves) : 0.0;
  state.counters["allocs_per_move"] = double(allocations) * perMove;
  // The same seeds play the same game: these change only when behaviour does.
  state.counters["frames_per_move"] = double(bench.frames - framesBefore) * perMove;
  state.counters["score"] = double(bench.board->gameState.score);
  state.counters["board_hash"] = double(bench.BoardHash());
  state.counters["objects_created_per_move"] =
      double(static_cast<long>(bench.headless.world().ObjectCount()) - static_cast<long>(objectsBefore)) * perMove;
  state.counters["pool_instances_made_per_move"] = double(bench.PoolCreated() - poolBefore) * perMove;
}
BENCHMARK(BM_AllocationsPerMove)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
