// Soak: random legal moves on every shipped level, driven by the pointer and the
// manual clock, with the board's invariants checked after every settled move.
// A failure names the seed, the level and the move, so it replays exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/board/file_utils.h"
#include "game/board/list_shuffle.h"
#include "game/core/object_pool.h"
#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

using Tessel::Core::ObjectPool;

// Moves per level: 24 levels make about two thousand moves, some ninety seconds
// in the ASan build on two cores.
constexpr int kMovesPerLevel = 84;
constexpr std::uint64_t kSeed = 20240905;
// A move must be still long before this (a cascade with combos takes seconds).
constexpr double kSettleSeconds = 60.0;

void CollectPools(const engine::SceneObject* object, std::vector<ObjectPool*>& out) {
  if (auto* pool = object->GetComponent<ObjectPool>()) out.push_back(pool);
  for (const engine::SceneObject* child : object->Children()) CollectPools(child, out);
}

std::size_t SubtreeSize(const engine::SceneObject* object) {
  std::size_t n = 1;
  for (const engine::SceneObject* child : object->Children()) n += SubtreeSize(child);
  return n;
}

bool IsSpecialBlock(const engine::SceneObject* object) {
  return object != nullptr && object->GetComponent<SpecialBlock>() != nullptr;
}

class SoakTest : public PlayTest {
 protected:
  std::vector<ObjectPool*> Pools() {
    std::vector<ObjectPool*> pools;
    for (const engine::SceneObject* root : scene.headless.world().Roots()) CollectPools(root, pools);
    return pools;
  }

  // Objects in the world that no pool holds: constant once the board is built.
  std::size_t ObjectsOutsidePools() {
    std::size_t inPools = 0;
    for (ObjectPool* pool : Pools()) inPools += SubtreeSize(&pool->Object()) - 1;
    return scene.headless.world().ObjectCount() - inPools;
  }

  int PoolCreated() {
    int created = 0;
    for (ObjectPool* pool : Pools()) created += pool->CreatedCount();
    return created;
  }

  // Every invariant of a still board; the first broken one, or "".
  std::string Broken(std::size_t outsidePools) {
    GameBoard& b = board();
    const auto pools = Pools();
    std::set<engine::ObjectHandle, bool (*)(const engine::ObjectHandle&, const engine::ObjectHandle&)> stacked(
        [](const engine::ObjectHandle& l, const engine::ObjectHandle& r) {
          return l.index != r.index ? l.index < r.index : l.generation < r.generation;
        });
    for (ObjectPool* pool : pools) {
      const std::string name = pool->Object().Name();
      std::size_t instances = 0;
      for (const engine::SceneObject* child : pool->Object().Children()) instances += child != nullptr;
      if (static_cast<int>(instances) != pool->CreatedCount()) {
        return "pool " + name + " holds " + std::to_string(instances) + " instances, made " +
               std::to_string(pool->CreatedCount());
      }
      for (engine::ObjectHandle handle : pool->instances) {
        const engine::SceneObject* object = handle.Get();
        if (object == nullptr) return "pool " + name + " stacks a destroyed instance";
        if (!stacked.insert(handle).second) return "pool " + name + " stacks " + object->Name() + " twice";
        if (object->ActiveSelf()) return "pool " + name + " stacks an active " + object->Name();
        if (object->Parent() != &pool->Object()) return "pool " + name + " stacks a stranger " + object->Name();
      }
    }

    std::set<const engine::SceneObject*> seen;
    auto onBoard = [&](const engine::SceneObject* object, const std::string& where) -> std::string {
      if (!seen.insert(object).second) return object->Name() + " on two cells, again at " + where;
      if (stacked.count(object->Handle()) != 0) return object->Name() + " at " + where + " is on its pool's stack";
      if (!object->ActiveInHierarchy()) return "inactive " + object->Name() + " at " + where;
      return "";
    };
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        const std::string where = std::to_string(x) + "," + std::to_string(y);
        const auto index = static_cast<std::size_t>(b.CellIndex(x, y));
        const engine::SceneObject* object = b.GetTile(x, y);
        if (object == nullptr) {
          if (b.level->IsHole(x, y)) continue;
          // A block stops falls and refills: the cells below it may stay empty.
          bool blocked = false;
          for (int row = 0; row < y && !blocked; ++row) blocked = IsSpecialBlock(b.GetTile(x, row));
          if (!blocked) return "empty cell " + where;
          continue;
        }
        if (b.level->IsHole(x, y)) return "tile on the hole " + where;
        if (std::string fault = onBoard(object, where); !fault.empty()) return fault;
        const Tile* tile = object->GetComponent<Tile>();
        if (tile == nullptr) return "no Tile on " + object->Name() + " at " + where;
        if (tile->x != x || tile->y != y) {
          return "tile at " + where + " thinks it is at " + std::to_string(tile->x) + "," + std::to_string(tile->y);
        }
        // Positions come back through the parent transform: allow float noise.
        const engine::Vec2 home = b.CellPosition(static_cast<int>(index));
        if (const engine::Vec2 p = object->Position();
            std::abs(p.x - home.x) > 1e-3f || std::abs(p.y - home.y) > 1e-3f) {
          return "tile at " + where + " stands off its cell, at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                 " instead of " + std::to_string(home.x) + "," + std::to_string(home.y);
        }
        for (const auto* layers : {&b.honeys, &b.ices, &b.syrups1, &b.syrups2}) {
          if (index >= layers->size()) continue;
          if (const engine::SceneObject* layer = (*layers)[index].Get()) {
            if (std::string fault = onBoard(layer, "layer " + where); !fault.empty()) return fault;
          }
        }
      }
    }
    if (ObjectsOutsidePools() != outsidePools) {
      return "objects outside the pools went from " + std::to_string(outsidePools) + " to " +
             std::to_string(ObjectsOutsidePools());
    }
    return "";
  }
};

TEST(SoakLevelsTest, ThereAreLevelsToSoak) { ASSERT_GE(ShippedLevels().size(), 20u); }

// One region a test, so that each keeps within the test timeout on a slow
// machine while every shipped level still gets its moves.
class SoakRegionTest : public SoakTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Region, SoakRegionTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_P(SoakRegionTest, RandomLegalMovesOnEveryLevelKeepTheBoardWhole) {
  const std::vector<int> levels = LevelsOfRegion(GetParam());
  if (levels.empty()) GTEST_SKIP() << "no shipped level in region " << GetParam();
  std::mt19937_64 rng(kSeed + static_cast<std::uint64_t>(GetParam()));
  // Chocolate spreads through the shuffle's own generator: seed it too, or a run
  // cannot be replayed.
  Tessel::Core::ListShuffle::Seed(kSeed + static_cast<std::uint64_t>(GetParam()));
  std::size_t outsidePools = 0;
  bool baseline = false;
  int moves = 0;
  int rebuilds = 0;
  const int initialCreated = PoolCreated();
  for (int n : levels) {
    BuildShippedLevel(n);
    ASSERT_TRUE(Settle());
    for (int move = 0; move < kMovesPerLevel; ++move) {
      const std::string at =
          "seed " + std::to_string(kSeed) + ", level " + std::to_string(n) + ", move " + std::to_string(move);
      std::vector<GameBoard::Swap> swaps = PressableLineSwaps();
      // A board without a move the player could make is regenerated by the hint,
      // which this fixture does not run: start the level afresh instead. A random
      // fill can itself be such a board (ice-heavy levels), so allow a few.
      for (int attempt = 0;
           swaps.empty() || (board().level->limitType == LimitType::Moves && board().currentLimit <= 0); ++attempt) {
        ASSERT_LT(attempt, 20) << at << ": twenty fresh boards without a move\n" << Grid();
        BuildShippedLevel(n);
        ++rebuilds;
        ASSERT_TRUE(Settle());
        swaps = PressableLineSwaps();
      }
      const GameBoard::Swap& swap = swaps[rng() % swaps.size()];
      const bool fromA = (rng() & 1U) != 0;
      const Tile* from = (fromA ? swap.tileA : swap.tileB).Get()->GetComponent<Tile>();
      const Tile* to = (fromA ? swap.tileB : swap.tileA).Get()->GetComponent<Tile>();
      const std::string before = Grid();
      const engine::SceneObject* fromObject = &from->Object();
      const engine::SceneObject* toObject = &to->Object();
      const bool bombWithSpecial =
          (fromObject->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(toObject)) ||
          (toObject->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(fromObject));
      const int refusedBefore = errorMoves;
      const int acceptedBefore = successMoves;
      Drag(from->x, from->y, to->x, to->y);
      ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest\n" << before;
      // A colour bomb swapped with a striped or wrapped candy leaves its
      // generated candies waiting 1.5 s with the input open and the swapped
      // cells empty; the board is whole again only after they went off.
      if (bombWithSpecial) {
        scene.headless.RunFor(2.0);
        ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest\n" << before;
      }
      ASSERT_EQ(errorMoves, refusedBefore) << at << ": a legal swap was refused\n" << before;
      ASSERT_EQ(successMoves, acceptedBefore + 1) << at << ": the swap did not count\n" << before;
      ++moves;
      if (!baseline) {
        outsidePools = ObjectsOutsidePools();
        baseline = true;
      }
      const std::string fault = Broken(outsidePools);
      ASSERT_EQ(fault, "") << at << "\nbefore the move:\n" << before << "\nafter:\n" << Grid();
    }
  }
  RecordProperty("moves", moves);
  RecordProperty("rebuilds", rebuilds);
  RecordProperty("pool_growth", PoolCreated() - initialCreated);
  std::printf("soak: %d moves, %d rebuilds, pools grew by %d instances past their initial %d\n", moves, rebuilds,
              PoolCreated() - initialCreated, initialCreated);
}

}  // namespace
}  // namespace board_test
