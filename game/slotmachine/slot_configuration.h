// What the reels of a level may show and how likely each tile is to win.
//
// Index
//   1. SlotTileConfiguration           one possible reel tile and its chance
//   2. SlotMachineLevelConfiguration   the optional per-level file "Slotmachines/<n>"
//   3. Possible tiles                  the ordered list built from goals and boosters
//
// The per-level file is JSON in the serializer's convention, with LevelTile
// entries tagged by "$type" as in the level files. Every number defaults to -1:
// take the game configuration's value. A missing file, or one that does not
// read, means "use the game configuration for everything" (one log line for a
// broken file).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "game/board/level.h"
#include "game/common/enums.h"
#include "game/common/goal.h"

namespace Tessel::Game::Common {
class GameConfiguration;
}  // namespace Tessel::Game::Common

namespace SlotMachine::Configuration {

// ---------------------------------------------------------------------------
// 1. SlotTileConfiguration
// ---------------------------------------------------------------------------

class SlotTileConfiguration {
 public:
  SlotTileConfiguration() = default;
  SlotTileConfiguration(std::shared_ptr<Tessel::Game::Common::LevelTile> tile, float chance)
      : Tile(std::move(tile)), Chance(chance) {}

  std::shared_ptr<Tessel::Game::Common::LevelTile> Tile;
  // Width of this tile's interval in the spin draw, a fraction of 1.
  float Chance = -1.0f;
};

void Describe(engine::json::Fields& f, SlotTileConfiguration& c);

// ---------------------------------------------------------------------------
// 2. SlotMachineLevelConfiguration
// ---------------------------------------------------------------------------

class SlotMachineLevelConfiguration {
 public:
  int CoinsToWin = -1;
  float OverallChance = -1.0f;
  float GoalChance = -1.0f;
  float BoosterChance = -1.0f;
  // Each replaces the computed entries of its group when present.
  std::optional<std::vector<SlotTileConfiguration>> PossibleCandiesOverride;
  std::optional<std::vector<SlotTileConfiguration>> PossibleGoalsOverride;
  std::optional<std::vector<SlotTileConfiguration>> PossibleBoostersOverride;
};

void Describe(engine::json::Fields& f, SlotMachineLevelConfiguration& c);

// "Slotmachines/" + level in decimal.
[[nodiscard]] std::string SlotMachineConfigurationPath(int level);

// The level's record, or nullopt when it has no file or the file does not read
// (logged as a warning naming the file and the fault).
[[nodiscard]] std::optional<SlotMachineLevelConfiguration> ReadSlotMachineLevelConfiguration(int level);
// Throws engine::json::JsonError naming `resource` and the JSON path of the first
// value out of range: a negative CoinsToWin, a chance outside 0 to 1 (-1 means
// "the game configuration's" for all of them).
void CheckSlotMachineLevelConfiguration(const SlotMachineLevelConfiguration& configuration, std::string_view resource);

// ---------------------------------------------------------------------------
// 3. Possible tiles
// ---------------------------------------------------------------------------

struct PossibleTilesResult {
  // Goal entries, then boosters, then candies; the spin draw walks it from the front.
  std::vector<SlotTileConfiguration> possibleTiles;
  int coinsToWin = 0;
  float overallChance = 0.0f;
  float goalChance = 0.0f;
  float boosterChance = 0.0f;
};

// Builds the level's possible reel tiles from its record (nullptr: none), the
// game configuration, the level's goals and its boosters. Entries a reel cannot
// show (no tile, a hole, a bare layer without an element) are left out with a
// log line naming `source`.
[[nodiscard]] PossibleTilesResult BuildPossibleTiles(
    const SlotMachineLevelConfiguration* record, const Tessel::Game::Common::GameConfiguration& config,
    const std::vector<std::shared_ptr<Tessel::Game::Common::Goal>>& levelGoals,
    const std::map<Tessel::Game::Common::BoosterType, bool>& availableBoosters, const std::string& source = "");

// Whether a reel can make a tile for this level tile.
[[nodiscard]] bool IsShowableOnReel(const Tessel::Game::Common::LevelTile* tile);

}  // namespace SlotMachine::Configuration
