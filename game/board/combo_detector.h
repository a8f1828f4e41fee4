// Combos: what a swap of two special candies (or of a colour bomb with any
// candy) does instead of an ordinary swap. The ComboDetector picks the combo for
// a pair; the combo's Resolve runs once the swap animation has ended and the two
// tiles stand in each other's cells.
//
// Every combo removes tiles with GameBoard::ExplodeTileNonRecursive, so special
// candies caught by a combo go without their own patterns; only the colour bomb
// with a striped or wrapped candy sets patterns off, through the candies it
// generates.
//
// Lifetime: a combo lives from detection to the end of its Resolve. It holds its
// tiles by handle.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace Tessel::Game::Common {

class GameBoard;
class FxPool;
class Tile;

class Combo {
 public:
  virtual ~Combo() = default;
  // tileA: the tile the finger moved onto; tileB: the tile the player dragged,
  // whose cell is the combo's centre.
  engine::ObjectHandle tileA;
  engine::ObjectHandle tileB;

  // `tiles` is the board's cell list (empty cells as null handles).
  virtual void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) = 0;
};

// The common part: removes the bomb, shows its explosion at tileB, "ColorBomb".
class ColorBombCombo : public Combo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// Every candy of the partner's colour goes.
class ColorBombWithCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// Every candy of the striped candy's colour turns striped (random direction) and
// goes off 1.5 s later.
class ColorBombWithStripedCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// The same with wrapped candies.
class ColorBombWithWrappedCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// Every candy and colour bomb goes; blocks and collectables stay.
class TwoColorBombCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// Three rows, three columns, or one row and one column through the centre.
class TwoStripedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// The 5 x 5 square around the centre.
class TwoWrappedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// Bands three cells wide through the centre, both ways.
class WrappedWithStripedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, std::vector<engine::ObjectHandle>& tiles, FxPool* fxPool) override;
};

// No state; one per board.
class ComboDetector {
 public:
  // The combo of the pair, tested in a fixed order (two bombs; bomb and wrapped;
  // bomb and striped; bomb and candy; two wrapped; wrapped and striped; two
  // striped); nullptr for any other pair.
  [[nodiscard]] std::unique_ptr<Combo> GetCombo(engine::SceneObject* tileA, engine::SceneObject* tileB) const;
};

}  // namespace Tessel::Game::Common
