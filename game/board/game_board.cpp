// GameBoard: the grid, the input lock, the queries and the score.
#include "game/board/game_board.h"

#include "engine/core/random.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/sound_manager.h"

namespace Tessel::Game::Common {

GameBoard::GameBoard()
    : horizontalMatchDetector(std::make_unique<HorizontalMatchDetector>()),
      verticalMatchDetector(std::make_unique<VerticalMatchDetector>()),
      tShapedMatchDetector(std::make_unique<TshapedMatchDetector>()),
      lShapedMatchDetector(std::make_unique<LshapedMatchDetector>()) {}

GameBoard::~GameBoard() = default;

void GameBoard::Awake() {
  // Boards can run without a sound player, so a missing instance is skipped here and in OnDestroy.
  if (auto* sounds = Core::SoundManager::instance) sounds->AddSounds(gameSounds);
}

void GameBoard::OnDestroy() {
  // Hands back the list given in Awake, so gameSounds should not change in between.
  if (auto* sounds = Core::SoundManager::instance) sounds->RemoveSounds(gameSounds);
  // The tasks die with the component; forget their handles.
  hintTask_ = {};
  countdownTask_ = {};
}

void GameBoard::SetInputLocked(bool value) {
  if (value == inputLocked_) return;
  // Stored before anyone is told, so a listener that asks InputLocked already gets the new value.
  inputLocked_ = value;
  if (SlotMachineLink* slot = slotMachineManager.Get()) slot->SetShowButtonsInteractive(!value);
  InputLockedChanged.Raise(value);
}

// --- grid ------------------------------------------------------------------------

engine::SceneObject* GameBoard::GetTile(int x, int y) const {
  // The index alone would not catch a column that is too large: on a board 9 wide, (9, 0) gives
  // index 9, which is cell (0, 1).
  if (!IsInside(x, y)) return nullptr;
  const auto index = static_cast<std::size_t>(CellIndex(x, y));
  // The size comes from the level and the list is filled separately, so the list may be shorter
  // than the level claims.
  return index < tiles.size() ? tiles[index].Get() : nullptr;
}

void GameBoard::SetTile(engine::SceneObject* tile, int x, int y) {
  if (!IsInside(x, y)) return;
  const auto index = static_cast<std::size_t>(CellIndex(x, y));
  if (index >= tiles.size()) return;
  // Storing null empties the cell; the tile that was there is neither returned to its pool nor
  // told.
  tiles[index] = tile != nullptr ? tile->Handle() : engine::ObjectHandle{};
}

engine::Vec2 GameBoard::CellPosition(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= tilePositions.size()) return {};
  // Transformed on each call, so the result follows the board while it slides and should not be
  // kept across frames.
  return Object().TransformPoint(tilePositions[static_cast<std::size_t>(index)]);
}

// Searches by handle rather than by the tile's own x and y, so it tells where the grid really
// holds the object.
int GameBoard::IndexOfTile(const engine::SceneObject* tile) const {
  if (tile == nullptr) return -1;
  const engine::ObjectHandle handle = tile->Handle();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (tiles[i] == handle) return static_cast<int>(i);
  }
  return -1;
}

Tile* GameBoard::TileAt(int x, int y) const {
  engine::SceneObject* object = GetTile(x, y);
  return object != nullptr ? object->GetComponent<Tile>() : nullptr;
}

const Candy* GameBoard::CandyAt(int x, int y) const {
  engine::SceneObject* object = GetTile(x, y);
  return object != nullptr ? object->GetComponent<Candy>() : nullptr;
}

bool GameBoard::HasCandyColor(int x, int y, CandyColor color) const {
  const Candy* candy = CandyAt(x, y);
  return candy != nullptr && candy->color == color;
}

ElementType GameBoard::ElementAt(int x, int y) const {
  // Reads the level's record, not the layer objects in honeys, ices and syrups.
  const LevelTile* entry = level ? level->TileAt(x, y) : nullptr;
  return entry != nullptr ? entry->elementType : ElementType::None;
}

// --- queries ---------------------------------------------------------------------

bool GameBoard::IsNormalCandy(const engine::SceneObject* tile) {
  // Striped and wrapped tiles also answer to Candy, so they have to be ruled out one by one.
  return tile != nullptr && tile->GetComponent<Candy>() != nullptr && tile->GetComponent<StripedCandy>() == nullptr &&
         tile->GetComponent<WrappedCandy>() == nullptr;
}

bool GameBoard::IsSpecialCandy(const engine::SceneObject* tile) {
  return tile != nullptr &&
         (tile->GetComponent<StripedCandy>() != nullptr || tile->GetComponent<WrappedCandy>() != nullptr ||
          tile->GetComponent<ColorBomb>() != nullptr);
}

CandyColor GameBoard::GetRandomCandyColor() const {
  // Without a level or colours there is nothing to draw from, and Range would get an empty span.
  if (!level || level->availableColors.empty()) return CandyColor::Blue;
  const auto& colors = level->availableColors;
  // The upper end is excluded: four colours give an index from 0 to 3.
  return colors[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
}

// --- score -----------------------------------------------------------------------

void GameBoard::CreditGoals(const GameState& earned) {
  // A kind not counted before is created at zero by the map and then raised, so no entry has to
  // exist beforehand.
  for (const auto& [kind, n] : earned.collectedCandies) gameState.collectedCandies[kind] += n;
  for (const auto& [kind, n] : earned.collectedElements) gameState.collectedElements[kind] += n;
  for (const auto& [kind, n] : earned.collectedSpecialBlocks) gameState.collectedSpecialBlocks[kind] += n;
  for (const auto& [kind, n] : earned.collectedCollectables) gameState.collectedCollectables[kind] += n;
  // Refreshed once, after all four maps are updated, so the display never shows a partly credited
  // win.
  if (GameUiLink* ui = gameUi.Get()) ui->UpdateGoals(gameState);
}

void GameBoard::UpdateScore(int score) {
  // The total is kept even without a UI. Both displays below receive the new total, not the points
  // just added.
  gameState.score += score;
  if (GameUiLink* ui = gameUi.Get()) {
    ui->SetScore(gameState.score);
    ui->SetProgressBar(gameState.score);
  }
}

}  // namespace Tessel::Game::Common
