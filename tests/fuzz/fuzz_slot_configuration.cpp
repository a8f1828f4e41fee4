// Slot-machine settings files: read, checked, and turned into the reel entries of
// a spin; a refused file falls back to the game configuration.
#include <cmath>

#include "fuzz_support.h"
#include "game/core/game_configuration.h"
#include "game/slotmachine/slot_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace SlotMachine::Configuration;
  fuzz::QuietLog();
  SlotMachineLevelConfiguration record;
  try {
    record = engine::json::Read<SlotMachineLevelConfiguration>(fuzz::AsText(data, size), "Slotmachines/1");
    CheckSlotMachineLevelConfiguration(record, "Slotmachines/1");
  } catch (const engine::json::JsonError&) {
    return 0;
  }
  Tessel::Game::Common::GameConfiguration config;
  config.slotMachineCoinsToWin = 40;
  config.slotMachineOverallChance = 0.55f;
  config.slotMachineGoalChance = 0.2f;
  config.slotMachineBoosterChance = 0.1f;
  const auto result = BuildPossibleTiles(&record, config, {}, {}, "Slotmachines/1");
  // What was accepted pays coins and draws with chances of one draw.
  if (result.coinsToWin < 0) std::abort();
  if (!(result.overallChance >= 0.0f && result.overallChance <= 1.0f)) std::abort();
  for (const auto& entry : result.possibleTiles)
    if (!(entry.Chance >= 0.0f) || !IsShowableOnReel(entry.Tile.get())) std::abort();
  return 0;
}
