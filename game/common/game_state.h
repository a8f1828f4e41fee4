// The score and collected counts of the level being played. The board owns one,
// resets it at every level start and restart, and credits each destroyed tile.
#pragma once

#include <map>

#include "game/common/enums.h"

namespace Tessel::Game::Common {

class GameState {
 public:
  GameState() { Reset(); }

  // Score 0, every counter of every kind present and 0 (ElementType::None too).
  void Reset();

  void AddCandy(CandyColor candy) { ++collectedCandies[candy]; }
  void AddElement(ElementType element) { ++collectedElements[element]; }
  void AddSpecialBlock(SpecialBlockType block) { ++collectedSpecialBlocks[block]; }
  void AddCollectable(CollectableType collectable) { ++collectedCollectables[collectable]; }

  int score = 0;
  std::map<CandyColor, int> collectedCandies;
  std::map<ElementType, int> collectedElements;
  std::map<SpecialBlockType, int> collectedSpecialBlocks;
  std::map<CollectableType, int> collectedCollectables;
  // Set by the board once no chocolate is left after one was destroyed.
  bool destroyedAllChocolates = false;
};

}  // namespace Tessel::Game::Common
