/*
 * Turns a level's optional slot machine file and the game configuration into the ordered, weighted
 * list of tiles the reels may show. ReadSlotMachineLevelConfiguration loads and range-checks the
 * file; when it gives no record, BuildPossibleTiles works from the game configuration alone. That
 * function settles the four numbers first, then adds goals, boosters and candies in this order,
 * since computed candies share what the earlier entries leave of the overall chance. A last pass
 * drops entries a reel cannot show and sets unusable chances to 0.
 */
#include "game/slotmachine/slot_configuration.h"

#include <sstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/core/game_configuration.h"

namespace SlotMachine::Configuration {

using namespace Tessel::Game::Common;

void Describe(engine::json::Fields& f, SlotTileConfiguration& c) {
  f.Field("Tile", c.Tile);
  f.Field("Chance", c.Chance);
}

void Describe(engine::json::Fields& f, SlotMachineLevelConfiguration& c) {
  f.Field("CoinsToWin", c.CoinsToWin);
  f.Field("OverallChance", c.OverallChance);
  f.Field("GoalChance", c.GoalChance);
  f.Field("BoosterChance", c.BoosterChance);
  f.Field("PossibleCandiesOverride", c.PossibleCandiesOverride);
  f.Field("PossibleGoalsOverride", c.PossibleGoalsOverride);
  f.Field("PossibleBoostersOverride", c.PossibleBoostersOverride);
}

std::string SlotMachineConfigurationPath(int level) { return "Slotmachines/" + std::to_string(level); }

namespace {

std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A chance is a fraction of one draw; -1 leaves it to the game configuration.
void CheckChance(std::string_view resource, const std::string& path, float value) {
  // Only exactly -1 stands for unset: -0.5 and 1.2 both throw. NaN fails all three comparisons and
  // throws too.
  if (value == -1.0f || (value >= 0.0f && value <= 1.0f)) return;
  throw engine::json::JsonError(std::string(resource), path,
                                "must be from 0 to 1, or -1 for the game configuration's; is " + Number(value));
}

void CheckEntries(std::string_view resource, const char* field,
                  const std::optional<std::vector<SlotTileConfiguration>>& entries) {
  if (!entries) return;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const float chance = (*entries)[i].Chance;
    // An entry without its chance (-1) is left out of the draw with a warning later.
    if (chance == -1.0f || (chance >= 0.0f && chance <= 1.0f)) continue;
    // The path counts entries from 0: a bad chance in the third goal gives
    // /PossibleGoalsOverride/2/Chance. The field name passed in must therefore match the key in
    // Describe.
    throw engine::json::JsonError(std::string(resource), "/" + std::string(field) + "/" + std::to_string(i) + "/Chance",
                                  "must be from 0 to 1, is " + Number(chance));
  }
}

}  // namespace

void CheckSlotMachineLevelConfiguration(const SlotMachineLevelConfiguration& c, std::string_view resource) {
  // A negative payout would take coins from every win.
  if (c.CoinsToWin != -1 && c.CoinsToWin < 0) {
    throw engine::json::JsonError(
        std::string(resource), "/CoinsToWin",
        "must be at least 0, or -1 for the game configuration's; is " + std::to_string(c.CoinsToWin));
  }
  CheckChance(resource, "/OverallChance", c.OverallChance);
  CheckChance(resource, "/GoalChance", c.GoalChance);
  CheckChance(resource, "/BoosterChance", c.BoosterChance);
  CheckEntries(resource, "PossibleCandiesOverride", c.PossibleCandiesOverride);
  CheckEntries(resource, "PossibleGoalsOverride", c.PossibleGoalsOverride);
  CheckEntries(resource, "PossibleBoostersOverride", c.PossibleBoostersOverride);
}

std::optional<SlotMachineLevelConfiguration> ReadSlotMachineLevelConfiguration(int level) {
  const std::string path = SlotMachineConfigurationPath(level);
  // Tested first so that a level without a file falls back silently; the warnings below are for a
  // file that exists but fails.
  if (!engine::Resources::Exists(path)) return std::nullopt;
  const std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) {
    engine::LogWarning(path + ": cannot be read; the slot machine uses the game configuration");
    return std::nullopt;
  }
  try {
    // The range check sits inside the try, so one value out of range discards the whole record
    // just as broken JSON does. Exceptions other than JsonError pass on to the caller.
    auto record = engine::json::Read<SlotMachineLevelConfiguration>(*text, path);
    CheckSlotMachineLevelConfiguration(record, path);
    return record;
  } catch (const engine::json::JsonError& e) {
    engine::LogWarning(std::string(e.what()) + "; the slot machine uses the game configuration");
    return std::nullopt;
  }
}

bool IsShowableOnReel(const LevelTile* tile) {
  if (tile == nullptr) return false;
  // Must come before the element test at the end, or a hole carrying an element would count as
  // showable.
  if (dynamic_cast<const HoleTile*>(tile) != nullptr) return false;
  if (dynamic_cast<const CandyTile*>(tile) != nullptr || dynamic_cast<const SpecialCandyTile*>(tile) != nullptr ||
      dynamic_cast<const SpecialBlockTile*>(tile) != nullptr || dynamic_cast<const CollectableTile*>(tile) != nullptr ||
      dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(tile) != nullptr) {
    return true;
  }
  // A bare level tile stands for its element layer.
  return tile->elementType != ElementType::None;
}

namespace {

// -1 (and only -1) means "not set here".
template <class T>
T Pick(const SlotMachineLevelConfiguration* record, T SlotMachineLevelConfiguration::*field, T fallback) {
  // 0 is a real setting and not a gap: a record with CoinsToWin 0 yields 0 even when the game
  // configuration says 100.
  if (record == nullptr || record->*field == T(-1)) return fallback;
  return record->*field;
}

// Makes the reel tile that stands for a goal, copying just the goal's kind. Other goals return
// nullptr; the caller adds no tile for them but still counts them when it divides the goal chance.
std::shared_ptr<LevelTile> GoalTile(const Goal& goal) {
  if (const auto* candy = dynamic_cast<const CollectCandyGoal*>(&goal)) {
    auto tile = std::make_shared<CandyTile>();
    tile->type = static_cast<CandyType>(candy->candyType);
    return tile;
  }
  if (const auto* element = dynamic_cast<const CollectElementGoal*>(&goal)) {
    auto tile = std::make_shared<LevelTile>();
    tile->elementType = element->elementType;
    return tile;
  }
  if (const auto* block = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
    auto tile = std::make_shared<SpecialBlockTile>();
    tile->type = block->specialBlockType;
    return tile;
  }
  if (const auto* collectable = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
    auto tile = std::make_shared<CollectableTile>();
    tile->type = collectable->collectableType;
    return tile;
  }
  return nullptr;
}

// Copies the entries but not their tiles: each copied shared_ptr points to the same LevelTile as
// the record's, so changing a tile through one list shows in the other.
void Append(std::vector<SlotTileConfiguration>& to, const std::vector<SlotTileConfiguration>& entries) {
  to.insert(to.end(), entries.begin(), entries.end());
}

}  // namespace

PossibleTilesResult BuildPossibleTiles(const SlotMachineLevelConfiguration* record, const GameConfiguration& config,
                                       const std::vector<std::shared_ptr<Goal>>& levelGoals,
                                       const std::map<BoosterType, bool>& availableBoosters,
                                       const std::string& source) {
  PossibleTilesResult result;
  result.coinsToWin = Pick(record, &SlotMachineLevelConfiguration::CoinsToWin, config.slotMachineCoinsToWin);
  result.overallChance = Pick(record, &SlotMachineLevelConfiguration::OverallChance, config.slotMachineOverallChance);
  result.goalChance = Pick(record, &SlotMachineLevelConfiguration::GoalChance, config.slotMachineGoalChance);
  result.boosterChance = Pick(record, &SlotMachineLevelConfiguration::BoosterChance, config.slotMachineBoosterChance);
  std::vector<SlotTileConfiguration>& tiles = result.possibleTiles;

  // Goals: the chance is shared by every goal, also those that give no tile.
  if (record != nullptr && record->PossibleGoalsOverride) {
    Append(tiles, *record->PossibleGoalsOverride);
  } else {
    std::vector<std::shared_ptr<LevelTile>> goalTiles;
    for (const auto& goal : levelGoals) {
      if (goal == nullptr) continue;
      if (auto tile = GoalTile(*goal)) goalTiles.push_back(std::move(tile));
    }
    if (!goalTiles.empty()) {
      // With a goal chance of 0.3 and three goals, one of them without a tile, the two tiles get
      // 0.1 each. The unused 0.1 stays in what computed candies share below.
      const float chance = result.goalChance / static_cast<float>(levelGoals.size());
      for (auto& tile : goalTiles) tiles.emplace_back(std::move(tile), chance);
    }
  }

  // What counts is that the override is present, not that it has entries: an empty list takes the
  // boosters off the reels. The same holds for the goal and candy overrides.
  if (record != nullptr && record->PossibleBoostersOverride) {
    Append(tiles, *record->PossibleBoostersOverride);
  } else {
    std::vector<BoosterType> boosters;
    for (const auto& [type, available] : availableBoosters) {
      if (available) boosters.push_back(type);
    }
    if (!boosters.empty()) {
      const float chance = result.boosterChance / static_cast<float>(boosters.size());
      for (BoosterType type : boosters) {
        auto tile = std::make_shared<SlotMachine::Tiles::BoosterLevelTile>();
        tile->BoosterType = type;
        tiles.emplace_back(std::move(tile), chance);
      }
    }
  }

  if (record != nullptr && record->PossibleCandiesOverride) {
    Append(tiles, *record->PossibleCandiesOverride);
  } else {
    // Colours a goal asks for already stand on the reels as goal tiles.
    std::vector<CandyType> candies;
    // c counts through CandyColor, is compared with the goal's number and is then cast to
    // CandyType, so the colour numbers have to agree in all three places.
    for (int c = 0; c < kEnumCount<CandyColor>; ++c) {
      bool asked = false;
      for (const auto& goal : levelGoals) {
        const auto* candyGoal = dynamic_cast<const CollectCandyGoal*>(goal.get());
        if (candyGoal != nullptr && static_cast<int>(candyGoal->candyType) == c) asked = true;
      }
      if (!asked) candies.push_back(static_cast<CandyType>(c));
    }
    if (!candies.empty()) {
      // Needs the goal and booster entries already in the list. With an overall chance of 0.8, 0.4
      // taken and four colours left, each candy gets 0.1. If the entries take more than the
      // overall chance, the share turns negative and the last loop sets it to 0 with a warning.
      float taken = 0.0f;
      for (const auto& entry : tiles) taken += entry.Chance;
      const float chance = (result.overallChance - taken) / static_cast<float>(candies.size());
      for (CandyType type : candies) {
        auto tile = std::make_shared<CandyTile>();
        tile->type = type;
        tiles.emplace_back(std::move(tile), chance);
      }
    }
  }

  const std::string where = source.empty() ? std::string("slot machine") : source;
  // i advances only when an entry stays, because erasing moves the next entry into its place. The
  // numbers in the warnings therefore count in the shortened list.
  for (std::size_t i = 0; i < tiles.size();) {
    if (!IsShowableOnReel(tiles[i].Tile.get())) {
      engine::LogWarning(where + ": possible tile " + std::to_string(i) +
                         " has nothing to show on a reel; it is left out");
      tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // An entry written without its chance (or below 0) would shift every later
    // interval of the draw.
    if (!(tiles[i].Chance >= 0.0f)) {
      engine::LogWarning(where + ": possible tile " + std::to_string(i) + " has chance " +
                         std::to_string(tiles[i].Chance) + "; it never wins");
      tiles[i].Chance = 0.0f;
    }
    ++i;
  }
  return result;
}

}  // namespace SlotMachine::Configuration
