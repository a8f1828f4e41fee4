// Whether a level and its slot settings can carry the first-play tutorial.
//
// The lessons need: a slot machine of four reels (the finger points at the last
// reel while the forced off-line tile stands on reel 3), a blue candy and a
// lollipop booster among the reels' possible tiles (the two forced wins), the
// lollipop among the level's boosters (its button is shown), and a board whose
// cells under the two board-swipe lessons hold their candies: the finger's
// candy, dragged up one cell, lines up three of the lesson's colour.
//
// CheckTutorialLevel is what the level checker calls for level 1; the in-level
// tutorial refuses to start (with these texts in the log) on a machine that
// fails CheckTutorialSlotTiles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common {
class GameConfiguration;
class Level;
}  // namespace Tessel::Game::Common

namespace SlotMachine::Configuration {
class SlotMachineLevelConfiguration;
class SlotTileConfiguration;
}  // namespace SlotMachine::Configuration

namespace Tutorial {

inline constexpr int kTutorialLevel = 1;
inline constexpr int kTutorialReels = 4;

// One board-swipe lesson as the scene configures it.
struct SwipeLesson {
  const char* stepName;
  Tessel::Game::Common::CandyColor color;
  std::vector<engine::Vec2> shownTiles;  // board cells, x then y from the top
  int fingerTile;                        // index into shownTiles
};

// The two lessons of level 1, in the order they run.
[[nodiscard]] const std::vector<SwipeLesson>& SwipeLessons();

// Faults of a machine's possible tiles for the lessons (empty: none).
[[nodiscard]] std::vector<std::string> CheckTutorialSlotTiles(
    const std::vector<SlotMachine::Configuration::SlotTileConfiguration>& possibleTiles);

// Every fault that keeps `level` with `slotSettings` (nullopt: it has no file)
// from carrying the tutorial, each a sentence naming what to change; empty when
// it suits.
[[nodiscard]] std::vector<std::string> CheckTutorialLevel(
    const Tessel::Game::Common::Level& level,
    const std::optional<SlotMachine::Configuration::SlotMachineLevelConfiguration>& slotSettings,
    const Tessel::Game::Common::GameConfiguration& config, int reelCount = kTutorialReels);

}  // namespace Tutorial
