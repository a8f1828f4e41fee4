/*
 * Turns a swapped pair of tiles into the object that resolves their combo. GameBoard::CellOf
 * reduces each tile to plain data, Rules::ComboFor names the combination from the two pieces, and
 * Make builds the matching class. The result only carries the two handles; nothing on the board
 * changes until its Resolve is called.
 */
#include "game/board/combo_detector.h"

#include "engine/core/object.h"
#include "game/board/game_board.h"
#include "game/board/move_rules.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

template <class C>
std::unique_ptr<Combo> Make(engine::SceneObject* a, engine::SceneObject* b) {
  // Neither pointer is tested here; GetCombo has already turned null tiles away.
  auto combo = std::make_unique<C>();
  // The order of the pair must be kept, because the combos take their centre from tileB.
  combo->tileA = a->Handle();
  combo->tileB = b->Handle();
  return combo;
}

}  // namespace

std::unique_ptr<Combo> ComboDetector::GetCombo(engine::SceneObject* tileA, engine::SceneObject* tileB) const {
  if (tileA == nullptr || tileB == nullptr) return nullptr;
  using Kind = Rules::ComboKind;
  switch (Rules::ComboFor(GameBoard::CellOf(tileA).piece, GameBoard::CellOf(tileB).piece)) {
    case Kind::TwoColorBombs: return Make<TwoColorBombCombo>(tileA, tileB);
    case Kind::ColorBombWithWrapped: return Make<ColorBombWithWrappedCandyCombo>(tileA, tileB);
    case Kind::ColorBombWithStriped: return Make<ColorBombWithStripedCandyCombo>(tileA, tileB);
    case Kind::ColorBombWithCandy: return Make<ColorBombWithCandyCombo>(tileA, tileB);
    case Kind::TwoWrapped: return Make<TwoWrappedCandyCombo>(tileA, tileB);
    case Kind::WrappedWithStriped: return Make<WrappedWithStripedCandyCombo>(tileA, tileB);
    case Kind::TwoStriped: return Make<TwoStripedCandyCombo>(tileA, tileB);
    case Kind::None: break;
  }
  return nullptr;
}

}  // namespace Tessel::Game::Common
