// GameBoard: the end-of-level award. Each move left becomes a striped or wrapped
// candy, then every special candy on the board goes off, one a second, and only
// then the win popup opens.
#include "engine/core/random.h"
#include "game/board/board_feedback.h"
#include "game/board/game_board.h"
#include "game/board/gameplay_constants.h"
#include "game/board/tile.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"

namespace Tessel::Game::Common {
namespace {

// The entry point only starts a coroutine, which runs the whole sequence and gives control back at
// each wait. It shares tiles and currentLimit with the rest of the board: the first loop spends
// the limit, and the second rescans tiles after each blast because gravity may have changed the
// cells meanwhile. Listeners learn of the end through AwardFinished.
constexpr double kAwardStartDelay = 1.0;

}  // namespace

bool GameBoard::AwardSpecialCandies() {
  if (!IsActiveAndEnabled()) return false;
  StartTask(AwardSpecialCandiesAsync());
  return true;
}

engine::Task<> GameBoard::AwardSpecialCandiesAsync() {
  // Not cleared in this coroutine; ResetLevelData resets it when a level is built.
  currentlyAwarding_ = true;
  StopHintTask();
  ClearSuggestedMatch();
  co_await engine::WaitSeconds(kAwardStartDelay);

  if (Core::BaseScene* scene = PopupScene()) {
    scene->OpenPopup<Core::Popup>(BoardPopups::kSpecialCandiesAward);
  }
  co_await engine::WaitSeconds(BoardPopups::kSpecialCandiesAwardTime);

  while (currentLimit >= 1) {
    bool anyPlain = false;
    for (engine::ObjectHandle handle : tiles) anyPlain = anyPlain || IsNormalCandy(handle.Get());
    // A board without plain candies has nothing to convert: on to the explosions.
    if (!anyPlain) break;
    int index = 0;
    // Draws cells until one holds a plain candy. This ends because the scan above has just found
    // one and nothing is awaited in between.
    do {
      index = engine::Random::Range(0, static_cast<int>(tiles.size()));
    } while (!IsNormalCandy(tiles[static_cast<std::size_t>(index)].Get()));
    engine::SceneObject* old = tiles[static_cast<std::size_t>(index)].Get();
    // Empty the cell first, so tiles keeps no handle to an object the pool may hand out again.
    tiles[static_cast<std::size_t>(index)] = {};
    ReturnToPool(old);

    // Cells are stored row by row: with a width of 9, index 22 is x 4, y 2.
    const int x = index % Width();
    const int y = index / Width();
    if (level->awardedSpecialCandyType == AwardedSpecialCandyType::Wrapped) {
      CreateWrappedTile(x, y, GetRandomCandyColor());
    } else {
      const int direction = engine::Random::Range(0, 2);
      const CandyColor color = GetRandomCandyColor();
      if (direction == 0) {
        CreateHorizontalStripedTile(x, y, color);
      } else {
        CreateVerticalStripedTile(x, y, color);
      }
    }
    PlayBoardSound("BoosterAward");
    --currentLimit;
    UpdateLimitText();
    co_await engine::WaitSeconds(GameplayConstants::TimeBetweenRewardedCandiesCreation);
  }

  for (;;) {
    engine::SceneObject* special = nullptr;
    for (engine::ObjectHandle handle : tiles) {
      if (IsSpecialCandy(handle.Get())) {
        special = handle.Get();
        break;
      }
    }
    if (special == nullptr) break;
    ExplodeTile(special, false);
    // Started, not awaited, so the wait below sets the pace even if candies are still falling.
    StartTask(ApplyGravityAsync(0.0));
    co_await engine::WaitSeconds(GameplayConstants::TimeBetweenRewardedCandiesExplosion);
  }

  AwardFinished.Raise();
}

}  // namespace Tessel::Game::Common
