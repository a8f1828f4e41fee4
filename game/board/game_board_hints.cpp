// GameBoard: the hint task and the shown hint.
#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {
constexpr double kTimeBetweenRandomMatchSuggestions = 5.0;
}  // namespace

engine::Task<> GameBoard::HighlightRandomMatchAsync() {
  co_await engine::WaitSeconds(kTimeBetweenRandomMatchSuggestions);
  HighlightRandomMatch();
}

void GameBoard::HighlightRandomMatch() {
  // Picking and showing the hint (a swap, a colour bomb, or regenerating a board
  // without moves) comes with the hint rules; until then the task shows nothing.
}

void GameBoard::ClearSuggestedMatch() {
  for (engine::ObjectHandle handle : suggestedMatch) {
    engine::SceneObject* object = handle.Get();
    if (object == nullptr || !object->ActiveInHierarchy()) continue;
    if (Tile* tile = object->GetComponent<Tile>()) tile->FireTrigger("Reset");
  }
  suggestedMatch.clear();
}

}  // namespace Tessel::Game::Common
