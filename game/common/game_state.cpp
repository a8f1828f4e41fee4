#include "game/common/game_state.h"

namespace Tessel::Game::Common {
namespace {
template <class E>
void ResetCounts(std::map<E, int>& counts) {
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
