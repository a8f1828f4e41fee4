// A level's pools hold from its start what its board and its four reels can
// take at once: play, spins and their wins included, never makes an instance
// (making one allocates in the middle of a frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/prefs.h"
#include "game/board/tile_pool.h"
#include "game/core/object_pool.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_manager.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using Tessel::Core::ObjectPool;

constexpr int kLevel = 77;

class PoolReserveTest : public PlayTest {
 protected:
  std::vector<ObjectPool*> Pools() const {
    std::vector<ObjectPool*> pools;
    board->tilePool->Object().GetComponentsInChildren(pools, true);
    board->fxPool->Object().GetComponentsInChildren(pools, true);
    pools.push_back(Tessel::Core::SoundManager::instance->soundPool.Get());
    return pools;
  }
  static std::vector<int> Made(const std::vector<ObjectPool*>& pools) {
    std::vector<int> made;
    for (const ObjectPool* pool : pools) made.push_back(pool->CreatedCount());
    return made;
  }
};

// The worst a spin can ask of one pool: every reel's strip drawn from it (the
// machine knows only red candies), on a 9 x 9 board that is half red.
TEST_F(PoolReserveTest, FourReelsOfOneCandyOverAFullBoardOfItNeverGrowAPool) {
  std::filesystem::create_directories(resources / "Slotmachines");
  std::ofstream(resources / "Slotmachines" / (std::to_string(kLevel) + ".json")) << R"({
    "PossibleGoalsOverride": [], "PossibleBoostersOverride": [],
    "PossibleCandiesOverride": [{"Tile": {"$type": "Tessel.Game.Common.CandyTile", "type": "RedCandy"}, "Chance": 1}]
  })";
  std::vector<std::string> grid;
  for (int y = 0; y < 9; ++y) grid.push_back(y % 2 == 0 ? "R R G R R G R R G" : "G B R G B R G B R");
  WriteLevel({.id = kLevel, .limit = 50, .goals = "[" + ScoreGoal(1'000'000) + "]", .grid = grid});
  OpenAndStart(kLevel);
  auto* slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->slots.size(), 4u);
  slot->spinTimeRange = {0.5f, 0.5f};
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 100);

  const std::vector<ObjectPool*> pools = Pools();
  const std::vector<int> before = Made(pools);
  board->AddSpinsWin(1);
  Frame();
  ASSERT_TRUE(slot->IsShown());
  RunFor(slot->showAnimationTime + 0.1);
  for (int spin = 0; spin < 3; ++spin) {
    slot->Spin();
    Frame();
    ASSERT_TRUE(slot->IsSpinning());
    // Every red one the strips and the board hold is out of the pool now.
    EXPECT_EQ(Made(pools), before) << "spin " << spin;
    // A win of all red: its burst, reward and the next spin's start.
    ASSERT_TRUE(hw.RunUntil([slot] { return !slot->IsSpinning() && !slot->isRewarding; }, 15.0));
  }
  const std::vector<int> after = Made(pools);
  for (std::size_t i = 0; i < pools.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << pools[i]->Object().Name() << " made instances in play";
  }
}

}  // namespace
}  // namespace play_test
