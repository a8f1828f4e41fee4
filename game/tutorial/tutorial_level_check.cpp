/*
 * Tests a level's data against what the tutorial forces and points at, and returns the faults as
 * readable sentences; an empty list means none was found. CheckTutorialLevel looks at the reel
 * count, the lollipop booster and the slot machine's possible tiles, then works each swipe of
 * SwipeLessons through on the cells of the level file, without a live board. Faults are collected
 * instead of stopping at the first, so one run reports them together.
 */
#include "game/tutorial/tutorial_level_check.h"

#include <memory>

#include "game/board/level.h"
#include "game/core/game_configuration.h"
#include "game/slotmachine/slot_configuration.h"

namespace Tutorial {

using Tessel::Game::Common::BoosterType;
using Tessel::Game::Common::CandyColor;
using Tessel::Game::Common::CandyTile;
using Tessel::Game::Common::CandyType;
using Tessel::Game::Common::Level;
using SlotMachine::Configuration::SlotTileConfiguration;

// Each entry gives the step, the colour, the shown cells and the index of the finger's cell among
// them: index 0 is (2, 3) in the first, index 1 is (4, 6) in the second. The last cell of each,
// (2, 2) and (4, 5), is where the dragged candy lands.
const std::vector<SwipeLesson>& SwipeLessons() {
  // Level 1's board: the blue candy at (2, 3) dragged up lines up row 2's blues,
  // the green one at (4, 6) dragged up lines up row 5's greens.
  static const std::vector<SwipeLesson> lessons = {
      {"SwipeTutorialStep", CandyColor::Blue, {{2, 3}, {1, 2}, {3, 2}, {2, 2}}, 0},
      {"SwipeSpinTutorialStep", CandyColor::Green, {{3, 5}, {4, 6}, {5, 5}, {4, 5}}, 1},
  };
  return lessons;
}

namespace {

const char* ColourName(CandyColor c) {
  switch (c) {
    case CandyColor::Blue: return "blue";
    case CandyColor::Green: return "green";
    case CandyColor::Orange: return "orange";
    case CandyColor::Purple: return "purple";
    case CandyColor::Red: return "red";
    case CandyColor::Yellow: return "yellow";
  }
  // Reached only by a value that has no case above.
  return "?";
}

std::string Cell(int x, int y) {
  std::string s = "(";
  s += std::to_string(x);
  s += ", ";
  s += std::to_string(y);
  s += ")";
  return s;
}

// The candy colour the level file puts on a cell; none for anything else.
std::optional<CandyColor> ColourAt(const Level& level, int x, int y) {
  // Cells off the board have no colour, which is also what ends the runs in LinesUpThrough at the
  // edges.
  if (x < 0 || y < 0 || x >= level.width || y >= level.height) return std::nullopt;
  // Tiles are stored row by row: on a board 9 wide, (2, 3) is entry 2 + 3 * 9 = 29.
  const std::size_t i = static_cast<std::size_t>(x + y * level.width);
  if (i >= level.tiles.size()) return std::nullopt;
  const auto* candy = dynamic_cast<const CandyTile*>(level.tiles[i].get());
  // A random candy has no colour in the file, so no lesson can count on it.
  if (candy == nullptr || candy->type == CandyType::RandomCandy) return std::nullopt;
  // Relies on the coloured candy types having the same numbers as the colours; reordering one enum
  // means reordering the other.
  return static_cast<CandyColor>(static_cast<int>(candy->type));
}

// Three of `colour` in a row or column through (x, y) once (x, y) holds it.
bool LinesUpThrough(const Level& level, int x, int y, CandyColor colour, int swappedX, int swappedY) {
  // Reads the board as it would be after the swap without changing it: (x, y) holds the dragged
  // candy, and the cell it left holds what stood at (x, y).
  auto at = [&](int cx, int cy) -> std::optional<CandyColor> {
    if (cx == x && cy == y) return colour;
    if (cx == swappedX && cy == swappedY) return ColourAt(level, x, y);
    return ColourAt(level, cx, cy);
  };
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
    // Counts the dragged candy itself, then its equals on both sides. For the blue lesson, landing
    // on (2, 2) between blues at (1, 2) and (3, 2) gives 1 + 1 + 1 = 3.
    int run = 1;
    for (int k = 1; at(x + dx * k, y + dy * k) == colour; ++k) ++run;
    for (int k = 1; at(x - dx * k, y - dy * k) == colour; ++k) ++run;
    if (run >= 3) return true;
  }
  return false;
}

void CheckLesson(const Level& level, const SwipeLesson& lesson, std::vector<std::string>& faults) {
  const std::string name = std::string(lesson.stepName) + " (" + ColourName(lesson.color) + ")";
  // Without a valid index there is no finger cell to test, and the lookup below would read outside
  // the list.
  if (lesson.fingerTile < 0 || lesson.fingerTile >= static_cast<int>(lesson.shownTiles.size())) {
    faults.push_back(name + ": the finger's tile is not among its shown tiles");
    return;
  }
  int ofColour = 0;
  for (const engine::Vec2& c : lesson.shownTiles) {
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
      faults.push_back(name + ": shown tile " + Cell(x, y) + " is off the " + std::to_string(level.width) + "x" +
                       std::to_string(level.height) + " board");
      continue;
    }
    ofColour += ColourAt(level, x, y) == lesson.color;
  }
  // Three are enough although four cells are shown, as the landing cell may hold any tile.
  if (ofColour < 3) {
    faults.push_back(name + ": its shown tiles hold " + std::to_string(ofColour) + " " + ColourName(lesson.color) +
                     " candies, the highlighted line needs 3");
  }
  const engine::Vec2 f = lesson.shownTiles[static_cast<std::size_t>(lesson.fingerTile)];
  const int fx = static_cast<int>(f.x);
  const int fy = static_cast<int>(f.y);
  // The colour is tested first because LinesUpThrough takes it for granted. Up is y - 1, so a
  // candy in row 0 has nowhere to go and fails the second test.
  if (ColourAt(level, fx, fy) != lesson.color) {
    faults.push_back(name + ": the finger points at " + Cell(fx, fy) + ", which holds no " + ColourName(lesson.color) +
                     " candy");
  } else if (fy < 1 || !LinesUpThrough(level, fx, fy - 1, lesson.color, fx, fy)) {
    faults.push_back(name + ": dragging the " + ColourName(lesson.color) + " candy at " + Cell(fx, fy) +
                     " up one cell makes no line of three");
  }
}

}  // namespace

std::vector<std::string> CheckTutorialSlotTiles(const std::vector<SlotTileConfiguration>& possibleTiles) {
  bool blue = false;
  bool lollipop = false;
  for (const SlotTileConfiguration& entry : possibleTiles) {
    // An entry without a tile casts to null and counts as neither.
    const auto* candy = dynamic_cast<const CandyTile*>(entry.Tile.get());
    blue = blue || (candy != nullptr && candy->type == CandyType::BlueCandy);
    const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(entry.Tile.get());
    lollipop = lollipop || (booster != nullptr && booster->BoosterType == BoosterType::Lollipop);
  }
  std::vector<std::string> faults;
  if (!blue) {
    faults.emplace_back(
        "the slot machine's possible tiles have no blue candy, which the spin lesson forces as its win "
        "(add BlueCandy to PossibleCandiesOverride)");
  }
  if (!lollipop) {
    faults.emplace_back(
        "the slot machine's possible tiles have no lollipop booster, which the booster lesson forces as its win "
        "(add a Lollipop BoosterLevelTile to PossibleBoostersOverride and keep the Lollipop among the level's "
        "boosters)");
  }
  return faults;
}

std::vector<std::string> CheckTutorialLevel(
    const Level& level, const std::optional<SlotMachine::Configuration::SlotMachineLevelConfiguration>& slotSettings,
    const Tessel::Game::Common::GameConfiguration& config, int reelCount) {
  std::vector<std::string> faults;
  if (reelCount != kTutorialReels) {
    faults.push_back("the tutorial's slot machine needs " + std::to_string(kTutorialReels) + " reels, it has " +
                     std::to_string(reelCount));
  }
  const auto lollipop = level.availableBoosters.find(BoosterType::Lollipop);
  // A booster listed with false is treated like one that is not listed.
  if (lollipop == level.availableBoosters.end() || !lollipop->second) {
    faults.emplace_back("the level does not offer the Lollipop booster, whose button the booster lesson shows");
  }
  // Checks the list built from the settings, goals and boosters together, since the settings alone
  // do not show which tiles end up in it. A level without slot settings passes null.
  const auto built = SlotMachine::Configuration::BuildPossibleTiles(slotSettings ? &*slotSettings : nullptr, config,
                                                                    level.goals, level.availableBoosters,
                                                                    "Slotmachines/" + std::to_string(kTutorialLevel));
  for (std::string& fault : CheckTutorialSlotTiles(built.possibleTiles)) faults.push_back(std::move(fault));
  for (const SwipeLesson& lesson : SwipeLessons()) CheckLesson(level, lesson, faults);
  return faults;
}

}  // namespace Tutorial
