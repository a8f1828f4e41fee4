// GameBoard: the hint task, the shown hint, and regenerating a board that has
// no move left.
#include <algorithm>

#include "engine/core/random.h"
#include "game/board/game_board.h"
#include "game/board/gameplay_constants.h"
#include "game/board/tile.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"

namespace Tessel::Game::Common {
namespace {

// Wait before RegenerateLevel swaps the candies, which gives the popup opened just before it time
// on screen.
constexpr double kRegenerationDelay = 2.0;

bool IsSpecialBlock(const engine::SceneObject* object) {
  return object != nullptr && object->GetComponent<SpecialBlock>() != nullptr;
}

// FireTrigger itself skips inactive objects and tiles without an animator.
void Fire(engine::SceneObject* object, const char* trigger) {
  if (object == nullptr) return;
  if (Tile* tile = object->GetComponent<Tile>()) tile->FireTrigger(trigger);
}

}  // namespace

// The wait is the whole purpose of this task: callers keep it in hintTask_, so a move or gravity
// pass can stop it before the hint appears.
engine::Task<> GameBoard::HighlightRandomMatchAsync() {
  co_await engine::WaitSeconds(GameplayConstants::TimeBetweenRandomMatchSuggestions);
  HighlightRandomMatch();
}

// The swap input refuses swaps on ice and with blocks, so they are no hint.
bool GameBoard::IsUsableSwap(const Swap& swap) const {
  for (engine::ObjectHandle handle : {swap.tileA, swap.tileB}) {
    engine::SceneObject* object = handle.Get();
    const Tile* tile = object != nullptr ? object->GetComponent<Tile>() : nullptr;
    // Ice belongs to the cell, not the tile, so it is looked up through the tile's own
    // coordinates.
    if (tile != nullptr && ElementAt(tile->x, tile->y) == ElementType::Ice) return false;
    if (IsSpecialBlock(object)) return false;
  }
  return true;
}

// Tries three things in order: a random usable swap, a colour bomb beside a candy, and, when
// neither exists, a new set of candies. The previous hint is cleared first, so two hints are not
// shown together.
void GameBoard::HighlightRandomMatch() {
  if (currentlyAwarding_) return;
  ClearSuggestedMatch();

  std::vector<Swap> candidates;
  for (const Swap& swap : possibleSwaps) {
    if (IsUsableSwap(swap)) candidates.push_back(swap);
  }

  if (!candidates.empty()) {
    const Swap& swap = candidates[static_cast<std::size_t>(engine::Random::Range(0, int(candidates.size())))];
    engine::SceneObject* a = swap.tileA.Get();
    engine::SceneObject* b = swap.tileB.Get();
    Tile* tileA = a != nullptr ? a->GetComponent<Tile>() : nullptr;
    Tile* tileB = b != nullptr ? b->GetComponent<Tile>() : nullptr;
    // This return comes before the first grid write, so there is nothing to restore.
    if (tileA == nullptr || tileB == nullptr) return;
    // Saved before the exchange, because both the match tests and the restoring below need the
    // original cells.
    const int ax = tileA->x, ay = tileA->y, bx = tileB->x, by = tileB->y;
    // Only the grid is exchanged for the test; nothing moves.
    SetTile(a, bx, by);
    SetTile(b, ax, ay);
    std::vector<engine::SceneObject*> shown;
    // Tile a now stands at (bx, by), so this asks whether a completes a run there. If both tiles
    // would match, only a's run is shown.
    if (HasMatch(bx, by)) {
      shown = GetTilesToHighlight(a, bx, by);
    } else if (HasMatch(ax, ay)) {
      shown = GetTilesToHighlight(b, ax, ay);
    }
    for (engine::SceneObject* object : shown) {
      // The handles are kept so that ClearSuggestedMatch can later send "Reset" to the same tiles.
      suggestedMatch.push_back(object->Handle());
      Fire(object, "SuggestedMatch");
    }
    // The grid must be put back before returning, or it would disagree with the tiles on screen
    // and with possibleSwaps.
    SetTile(a, ax, ay);
    SetTile(b, bx, by);
    return;
  }

  engine::SceneObject* bomb = nullptr;
  engine::SceneObject* candy = nullptr;
  // possibleSwaps holds colour matches only, so bomb moves need a search of their own.
  if (FindColorBombMove(bomb, candy)) {
    suggestedMatch = {bomb->Handle(), candy->Handle()};
    Fire(bomb, "SuggestedMatch");
    Fire(candy, "SuggestedMatch");
    return;
  }

  if (Core::BaseScene* scene = PopupScene()) {
    scene->OpenPopup<Core::Popup>(BoardPopups::kRegenLevel);
  }
  StartTask(RegenerateLevel());
}

// Goes column by column and stops at the first bomb with a partner, trying x - 1, x + 1, y - 1,
// then y + 1. Both outputs are written only when it returns true.
bool GameBoard::FindColorBombMove(engine::SceneObject*& bomb, engine::SceneObject*& candy) const {
  // A colour bomb next to a candy is a move too. A cell without a level entry
  // counts as a cell without element. A candy under ice is no partner: the
  // swap input refuses it, and a hint that cannot be played would keep the
  // board from regenerating, leaving the player without a move.
  for (int x = 0; x < Width(); ++x) {
    for (int y = 0; y < Height(); ++y) {
      engine::SceneObject* tile = GetTile(x, y);
      if (tile == nullptr || tile->GetComponent<ColorBomb>() == nullptr) continue;
      // The bomb's own cell must hold no element at all, while its partner is refused only under
      // ice.
      if (ElementAt(x, y) != ElementType::None) continue;
      const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : neighbours) {
        if (CandyAt(n[0], n[1]) == nullptr || ElementAt(n[0], n[1]) == ElementType::Ice) continue;
        bomb = tile;
        candy = GetTile(n[0], n[1]);
        return true;
      }
    }
  }
  return false;
}

// Starts the hint delay only on an idle board without any playable move. HighlightRandomMatch
// checks again after the delay and, still finding nothing, regenerates the candies.
void GameBoard::RestartHintWhenNoMove() {
  if (currentlyAwarding_ || HasHintTask() || InputLocked() || currentlySwapping || _applyGravityAsyncCount != 0) {
    return;
  }
  if (std::any_of(possibleSwaps.begin(), possibleSwaps.end(), [this](const Swap& s) { return IsUsableSwap(s); })) {
    return;
  }
  engine::SceneObject* bomb = nullptr;
  engine::SceneObject* candy = nullptr;
  if (FindColorBombMove(bomb, candy)) return;
  if (IsActiveAndEnabled()) hintTask_ = StartTask(HighlightRandomMatchAsync());
}

// Expects the tile to be in the grid at (x, y), which during a hint test is not its usual cell.
// The tile comes first, then its neighbours outwards: with one colour at x = 0 to 3 and the tile
// at 2, the order is 2, 1, 0, 3.
std::vector<engine::SceneObject*> GameBoard::GetTilesToHighlight(engine::SceneObject* tile, int x, int y) const {
  std::vector<engine::SceneObject*> result{tile};
  const Candy* candy = tile != nullptr ? tile->GetComponent<Candy>() : nullptr;
  if (candy == nullptr) return result;
  const CandyColor color = candy->color;
  auto walk = [&](int dx, int dy) {
    for (int cx = x + dx, cy = y + dy; IsInside(cx, cy); cx += dx, cy += dy) {
      if (!HasCandyColor(cx, cy, color)) break;
      result.push_back(GetTile(cx, cy));
    }
  };
  // A horizontal run wins; when the tile completes both directions, the vertical one is left out.
  if (HasHorizontalMatch(x, y)) {
    walk(-1, 0);
    walk(1, 0);
  } else if (HasVerticalMatch(x, y)) {
    walk(0, -1);
    walk(0, 1);
  }
  return result;
}

void GameBoard::HighlightSpecificMatch(const std::vector<engine::SceneObject*>& tilesToHighlight) {
  if (currentlyAwarding_) return;
  StopHintTask();
  // Must come before the loop, since it empties the list that the loop fills.
  ClearSuggestedMatch();
  for (engine::SceneObject* object : tilesToHighlight) {
    if (object == nullptr) continue;
    suggestedMatch.push_back(object->Handle());
    Fire(object, "SuggestedMatch");
  }
}

void GameBoard::ClearSuggestedMatch() {
  for (engine::ObjectHandle handle : suggestedMatch) {
    // A suggested tile may be gone or inactive by now, for example after a match, and is then
    // skipped.
    engine::SceneObject* object = handle.Get();
    if (object == nullptr || !object->ActiveInHierarchy()) continue;
    if (Tile* tile = object->GetComponent<Tile>()) tile->FireTrigger("Reset");
  }
  suggestedMatch.clear();
}

// Replaces normal candies only, so special tiles and blocks keep their cells. The new candies may
// again offer no move; the hint task started at the end then leads back here.
engine::Task<> GameBoard::RegenerateLevel() {
  co_await engine::WaitSeconds(kRegenerationDelay);
  for (int x = 0; x < Width(); ++x) {
    for (int y = 0; y < Height(); ++y) {
      engine::SceneObject* old = GetTile(x, y);
      if (!IsNormalCandy(old)) continue;
      engine::SceneObject* fresh = CreateTile(x, y, false);
      // Without a replacement the old candy stays, so the cell does not become empty.
      if (fresh == nullptr) continue;
      fresh->SetPosition(old->Position());
      ReturnToPool(old);
      SetTile(fresh, x, y);
    }
  }
  // The previous list still refers to the replaced candies, so it has to be rebuilt before the
  // next hint reads it.
  DetectPossibleSwaps(possibleSwaps);
  StopHintTask();
  hintTask_ = StartTask(HighlightRandomMatchAsync());
}

Core::BaseScene* GameBoard::PopupScene() const {
  engine::Component* link = gameScene.Component();
  return link != nullptr ? link->Object().GetComponent<Core::BaseScene>() : nullptr;
}

}  // namespace Tessel::Game::Common
