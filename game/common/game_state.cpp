#include "game/common/game_state.h"

namespace Tessel::Game::Common {
namespace {
template <class E>
void ResetCounts(std::map<E, int>& counts) {
  // Every kind there and nothing else (the keys are distinct and sorted): zero
  // them in place, so a reset state allocates nothing.
  if (kEnumCount < E >> 0 && counts.size() == static_cast<std::size_t>(kEnumCount<E>) &&
      static_cast<int>(counts.begin()->first) == 0 && static_cast<int>(counts.rbegin()->first) == kEnumCount<E> - 1) {
    for (auto& entry : counts) entry.second = 0;
    return;
  }
  counts.clear();
  for (int i = 0; i < kEnumCount<E>; ++i) counts.emplace(static_cast<E>(i), 0);
}
}  // namespace

void GameState::Reset() {
  score = 0;
  ResetCounts(collectedCandies);
  ResetCounts(collectedElements);
  ResetCounts(collectedSpecialBlocks);
  ResetCounts(collectedCollectables);
  destroyedAllChocolates = false;
}

}  // namespace Tessel::Game::Common
