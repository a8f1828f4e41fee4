// The seven combos' patterns, order, effects and sounds.
#include <algorithm>

#include "engine/core/random.h"
#include "game/board/board_feedback.h"
#include "game/board/combo_detector.h"
#include "game/board/game_board.h"
#include "game/board/move_rules.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"

namespace Tessel::Game::Common {
namespace {

// Looks the handle up anew on each call, so a tile that no longer exists gives nullptr, the same
// answer as a tile without a T.
template <class T>
T* As(engine::ObjectHandle handle) {
  engine::SceneObject* object = handle.Get();
  return object != nullptr ? object->GetComponent<T>() : nullptr;
}

// The tile on the cell as the combo walks the board's list; entries change as
// tiles are removed, so each is read when it is reached.
engine::SceneObject* Entry(const std::vector<engine::ObjectHandle>& tiles, std::size_t i) {
  // An index past the end reads like an empty cell.
  return i < tiles.size() ? tiles[i].Get() : nullptr;
}

// The default position stands in when the object is gone, so callers that need the real place must
// read it before the tile is removed.
engine::Vec2 PositionOf(engine::ObjectHandle handle) {
  engine::SceneObject* object = handle.Get();
  return object != nullptr ? object->Position() : engine::Vec2{};
}

// Rows and columns of the striped combos: a row adds each non-empty cell with a
// horizontal beam; a column adds the cells not yet listed, and beams every one.
class LineSweep {
 public:
  LineSweep(GameBoard& board, FxPool* fx) : board_(board), fx_(fx) {}

  void Row(int row) {
    // A band around an edge cell reaches past the board: three rows centred on row 0 start at row
    // -1, which is skipped here.
    if (row < 0 || row >= board_.Height()) return;
    for (int i = 0; i < board_.Width(); ++i) {
      engine::SceneObject* tile = board_.GetTile(i, row);
      if (tile == nullptr) continue;
      // Unlike Column, this adds without looking for duplicates, so a tile is listed once only if
      // its row is swept once and before the columns that cross it.
      list_.push_back(tile);
      Beam(StripeDirection::Horizontal, tile);
    }
  }

  void Column(int column) {
    if (column < 0 || column >= board_.Width()) return;
    for (int j = 0; j < board_.Height(); ++j) {
      engine::SceneObject* tile = board_.GetTile(column, j);
      if (tile == nullptr) continue;
      // The tile where a row and a column cross is already listed; adding it again would explode
      // it twice. It still gets its vertical beam below.
      if (std::find(list_.begin(), list_.end(), tile) == list_.end()) list_.push_back(tile);
      Beam(StripeDirection::Vertical, tile);
    }
  }

  // The rows and columns the rules list for the combo, in their order.
  void Lines(Rules::ComboKind kind, StripeDirection a, StripeDirection b, int x, int y) {
    std::vector<Rules::SweepLine> lines;
    Rules::SweepLines(kind, a, b, x, y, lines);
    for (const Rules::SweepLine& line : lines) {
      if (line.row) {
        Row(line.at);
      } else {
        Column(line.at);
      }
    }
  }

  // Runs after all lines are collected: Row and Column read the live grid, so removing tiles
  // between them would leave gaps in the later lines and their beams. The list holds plain
  // pointers and must not outlive the Resolve that filled it.
  void RemoveAll() {
    for (engine::SceneObject* tile : list_) board_.ExplodeTileNonRecursive(tile);
  }

 private:
  void Beam(StripeDirection direction, const engine::SceneObject* tile) {
    if (fx_ != nullptr) ShowFx(fx_->GetStripedCandyExplosionPool(direction), tile->Position());
  }

  GameBoard& board_;
  FxPool* fx_;
  std::vector<engine::SceneObject*> list_;
};

// The colour of the pair's candy of kind T (tileA first).
template <class T>
CandyColor ColorOfPair(const Combo& combo) {
  // The pair's colour bomb has no T and is passed over, so this still works once the bomb has been
  // removed. Blue is the answer only when neither tile yields a T.
  if (const T* a = As<T>(combo.tileA)) return a->color;
  if (const T* b = As<T>(combo.tileB)) return b->color;
  return CandyColor::Blue;
}

// Every candy of the colour is replaced in place by what `make` creates; the new
// tiles go off together later.
template <class Make>
void ReplaceColor(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, CandyColor color, Make make) {
  std::vector<engine::SceneObject*> generated;
  // Counts down with an unsigned index: the test comes before the decrement, so the last pass has
  // i = 0 and an empty list gives no pass.
  for (std::size_t i = tiles.size(); i-- > 0;) {
    engine::SceneObject* tile = Entry(tiles, i);
    const Candy* candy = tile != nullptr ? tile->GetComponent<Candy>() : nullptr;
    // The partner candy has this colour as well, so it is converted along with the others.
    if (candy == nullptr || candy->color != color) continue;
    // Undoes x + y * width: on a board 9 wide, entry 23 is column 5, row 2.
    const int x = static_cast<int>(i) % board.Width();
    const int y = static_cast<int>(i) / board.Width();
    // The old tile has to go first, because the create calls replace the grid entry and leave
    // disposing of the old tile to their caller.
    board.ExplodeTileNonRecursive(tile);
    // A candy that would not go keeps its cell.
    if (board.GetTile(x, y) != nullptr) continue;
    // The new tile lands in the entry just visited. It is a candy of the same colour, but the walk
    // never comes back to this index, so it is not converted again.
    if (engine::SceneObject* created = make(board, x, y, color)) generated.push_back(created);
  }
  PlayBoardSound("ColorBomb");
  // No gravity pass is started here; the delayed explosion brings its own. Starting one now would
  // move the new candies before they go off.
  board.ExplodeGeneratedTiles(generated);
}

}  // namespace

void ColorBombCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& /*tiles*/, FxPool* fxPool) {
  // Either tile may be the bomb. When tileA is not, tileB is taken without a test, which relies on
  // the detector having chosen this combo.
  engine::SceneObject* bomb = As<ColorBomb>(tileA) != nullptr ? tileA.Get() : tileB.Get();
  board.ExplodeTileNonRecursive(bomb);
  if (fxPool != nullptr) ShowFx(fxPool->colorBombExplosion.Get(), PositionOf(tileB));
  PlayBoardSound("ColorBomb");
}

void ColorBombWithCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) {
  ColorBombCombo::Resolve(board, tiles, fxPool);
  const CandyColor color = ColorOfPair<Candy>(*this);
  for (std::size_t i = tiles.size(); i-- > 0;) {
    engine::SceneObject* tile = Entry(tiles, i);
    const Candy* candy = tile != nullptr ? tile->GetComponent<Candy>() : nullptr;
    // Striped and wrapped candies carry a Candy too, so they are taken by colour like plain ones,
    // and so is the partner.
    if (candy != nullptr && candy->color == color) board.ExplodeTileNonRecursive(tile);
  }
  PlayBoardSound("ColorBomb");
  // Gravity comes last, so the tiles fall once, after the whole colour has been removed.
  board.ApplyGravity();
}

void ColorBombWithStripedCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles,
                                             FxPool* fxPool) {
  ColorBombCombo::Resolve(board, tiles, fxPool);
  ReplaceColor(board, tiles, ColorOfPair<StripedCandy>(*this), [](GameBoard& b, int x, int y, CandyColor c) {
    // Range leaves out its upper end, so the draw is 0 or 1, one for each direction.
    return engine::Random::Range(0, 2) == 0 ? b.CreateHorizontalStripedTile(x, y, c)
                                            : b.CreateVerticalStripedTile(x, y, c);
  });
}

void ColorBombWithWrappedCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles,
                                             FxPool* fxPool) {
  ColorBombCombo::Resolve(board, tiles, fxPool);
  ReplaceColor(board, tiles, ColorOfPair<WrappedCandy>(*this),
               [](GameBoard& b, int x, int y, CandyColor c) { return b.CreateWrappedTile(x, y, c); });
}

// Does not call the common ColorBombCombo part: the walk below reaches both bombs itself, and no
// explosion effect is shown.
void TwoColorBombCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* /*fxPool*/) {
  for (std::size_t i = tiles.size(); i-- > 0;) {
    engine::SceneObject* tile = Entry(tiles, i);
    if (tile == nullptr) continue;
    if (tile->GetComponent<Candy>() != nullptr || tile->GetComponent<ColorBomb>() != nullptr) {
      board.ExplodeTileNonRecursive(tile);
    }
  }
  PlayBoardSound("ColorBomb");
  board.ApplyGravity();
}

void TwoStripedCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& /*tiles*/, FxPool* fxPool) {
  const Tile* centre = As<Tile>(tileB);
  const StripedCandy* a = As<StripedCandy>(tileA);
  const StripedCandy* b = As<StripedCandy>(tileB);
  if (centre == nullptr || a == nullptr || b == nullptr) return;
  // Copied out before the sweep, which removes the centre tile as well.
  const int x = centre->x;
  const int y = centre->y;
  LineSweep sweep(board, fxPool);
  sweep.Lines(Rules::ComboKind::TwoStriped, a->direction, b->direction, x, y);
  sweep.RemoveAll();
  PlayBoardSound("LineVerticalHorizontal");
  board.ApplyGravity();
}

void WrappedWithStripedCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& /*tiles*/,
                                           FxPool* fxPool) {
  const Tile* centre = As<Tile>(tileB);
  if (centre == nullptr) return;
  LineSweep sweep(board, fxPool);
  // The striped candy's own direction has no influence here, so the same fixed value is passed
  // twice. With bands three wide on a 9 x 9 board and the centre at (4, 4), 27 + 27 - 9 = 45 cells
  // are covered.
  sweep.Lines(Rules::ComboKind::WrappedWithStriped, StripeDirection::Horizontal, StripeDirection::Horizontal, centre->x,
              centre->y);
  sweep.RemoveAll();
  PlayBoardSound("LineVerticalHorizontal");
  board.ApplyGravity();
}

void TwoWrappedCandyCombo::Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& /*tiles*/, FxPool* fxPool) {
  const Tile* centre = As<Tile>(tileB);
  if (centre == nullptr) return;
  const int x = centre->x;
  const int y = centre->y;
  // Read now because the effect is shown after the centre tile has been removed.
  const engine::Vec2 at = centre->Object().Position();
  std::vector<engine::SceneObject*> square;
  square.reserve(25);
  for (int j = y - 2; j <= y + 2; ++j) {
    // Cells off the board come back as null and are kept: around (0, 0), 16 of the 25 entries are
    // null. ExplodeTileNonRecursive therefore has to accept null.
    for (int i = x - 2; i <= x + 2; ++i) square.push_back(board.GetTile(i, j));
  }
  for (engine::SceneObject* tile : square) board.ExplodeTileNonRecursive(tile);
  if (fxPool != nullptr) ShowFx(fxPool->wrappedCandyExplosion.Get(), at);
  PlayBoardSound("CandyWrap");
  board.ApplyGravity();
}

}  // namespace Tessel::Game::Common
