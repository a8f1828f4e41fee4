/*
 * Picks one swap for a still board by scoring the candidates and keeping the best. Choose first
 * copies the board into flat per-cell arrays with Snapshot, together with what the unfinished
 * goals still need, then scores line swaps with LineValue and special pairs with ComboValue,
 * adding noise to each score. The scoring methods read that copy and not the board, so Snapshot
 * has to run before them. LineValue alters the shared arrays while it works and restores them
 * before it returns, because the next candidate is scored on the same copy.
 */
#include "app/sim/sim_player.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/object.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/tile.h"
#include "game/common/enums.h"
#include "game/common/game_state.h"
#include "game/common/goal.h"

namespace tessel_sim {
namespace {

using namespace Tessel::Game::Common;

// What one thing a move clears is worth, in cleared tiles.
constexpr double kBombMade = 8.0;
// Ranks between five in a row and four in a row, the same order in which LineValue tests the
// shapes.
constexpr double kWrappedMade = 5.0;
constexpr double kStripedMade = 3.0;
// The two set-off values are added to the tile's own 1.0 when a cleared cell already holds such a
// candy.
constexpr double kStripedSetOff = 3.0;
constexpr double kWrappedSetOff = 4.0;
constexpr double kGoalCandy = 1.5;
constexpr double kLayer = 0.6;
constexpr double kGoalLayer = 2.0;
constexpr double kBlock = 0.8;
constexpr double kGoalBlock = 2.0;
// Chocolate that survives a move spreads: hitting it is worth more than its tile.
constexpr double kGoalChocolate = 5.0;
constexpr double kUnderCollectable = 0.3;
constexpr double kUnderGoalCollectable = 1.5;
// Lines low on the board shake more loose above them.
constexpr double kDepth = 0.3;

// A key with no entry counts as 0. The map is const, so the lookup uses find; operator[] would
// have to insert.
template <class K>
int CountOf(const std::map<K, int>& counts, K key) {
  const auto it = counts.find(key);
  return it != counts.end() ? it->second : 0;
}

bool IsSyrup(int element) { return element == int(ElementType::Syrup1) || element == int(ElementType::Syrup2); }

}  // namespace

// Gives the same answer for either order of the pair. A bomb needs another bomb or a plain,
// striped or wrapped candy beside it; without a bomb both must be striped or wrapped. So striped
// with plain is false, and so is a bomb beside a block or a collectable.
bool Player::IsCombo(Kind a, Kind b) {
  auto special = [](Kind k) { return k == Kind::Striped || k == Kind::Wrapped; };
  auto candy = [&special](Kind k) { return k == Kind::Candy || special(k); };
  if (a == Kind::Bomb) return b == Kind::Bomb || candy(b);
  if (b == Kind::Bomb) return candy(a);
  return special(a) && special(b);
}

// Rebuilds all per-cell arrays and goal needs from scratch, so nothing of the previous board
// survives. The marks in cleared_ and blockSeen_ start at zero here, which LineValue relies on.
void Player::Snapshot(const GameBoard& board) {
  width_ = board.Width();
  height_ = board.Height();
  const auto n = static_cast<std::size_t>(width_ * height_);
  cells_.assign(n, Cell{});
  cleared_.assign(n, 0);
  blockSeen_.assign(n, 0);
  collectableAbove_.assign(n, 0);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The other methods find a cell as x + y * width_, so CellIndex has to number the cells row
      // by row in the same way.
      Cell& c = cells_[static_cast<std::size_t>(board.CellIndex(x, y))];
      const ElementType element = board.ElementAt(x, y);
      c.element = static_cast<std::int8_t>(element);
      const engine::SceneObject* tile = board.GetTile(x, y);
      // A cell without a tile keeps its layer but stays Empty, colourless and not pressable.
      if (tile == nullptr) continue;
      // Blocks leave the loop before pressable is set, so no swap may take them, and their colour
      // stays -1, so they break a run of candies. Unbreakable ones get their own kind because
      // LineValue gives no points for hitting them.
      if (const auto* block = tile->GetComponent<SpecialBlock>()) {
        c.kind = tile->GetComponent<Unbreakable>() != nullptr ? Kind::Unbreakable : Kind::Block;
        c.blockType = static_cast<std::int8_t>(block->type);
        continue;
      }
      if (const auto* candy = tile->GetComponent<Candy>()) {
        c.color = static_cast<std::int8_t>(candy->color);
        c.kind = tile->GetComponent<StripedCandy>() != nullptr   ? Kind::Striped
                 : tile->GetComponent<WrappedCandy>() != nullptr ? Kind::Wrapped
                                                                 : Kind::Candy;
      } else if (tile->GetComponent<ColorBomb>() != nullptr) {
        c.kind = Kind::Bomb;
      } else if (tile->GetComponent<Collectable>() != nullptr) {
        c.kind = Kind::Collectable;
      }
      // Ice only bars the finger: the candy under it keeps its colour and still counts in a line
      // made by moving a neighbour.
      c.pressable = element != ElementType::Ice;
    }
  }
  for (int x = 0; x < width_; ++x) {
    // Row 0 is the top, so walking down a column carries the flag to the cells below a
    // collectable. The flag is stored before the cell itself is looked at, so a collectable does
    // not count as being above itself.
    bool above = false;
    for (int y = 0; y < height_; ++y) {
      const auto i = static_cast<std::size_t>(x + y * width_);
      collectableAbove_[i] = above ? 1 : 0;
      if (cells_[i].kind == Kind::Collectable) above = true;
    }
  }

  std::fill(std::begin(needColor_), std::end(needColor_), 0);
  std::fill(std::begin(needElement_), std::end(needElement_), 0);
  std::fill(std::begin(needBlock_), std::end(needBlock_), 0);
  needCollectables_ = false;
  needChocolateGone_ = false;
  if (!board.level) return;
  const GameState& state = board.gameState;
  for (const auto& goal : board.level->goals) {
    // Completed goals are skipped, so their candies and blocks fall back to the plain values. For
    // the rest, 30 wanted and 12 collected leaves 18; the scoring only asks whether the need is
    // above zero.
    if (!goal || goal->IsComplete(state)) continue;
    if (const auto* g = dynamic_cast<const CollectCandyGoal*>(goal.get())) {
      const int i = static_cast<int>(g->candyType);
      if (i >= 0 && i < 6) needColor_[i] += g->amount - CountOf(state.collectedCandies, g->candyType);
    } else if (const auto* g = dynamic_cast<const CollectElementGoal*>(goal.get())) {
      const int i = static_cast<int>(g->elementType);
      if (i >= 0 && i < 5) needElement_[i] += g->amount - CountOf(state.collectedElements, g->elementType);
    } else if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) {
      const int i = static_cast<int>(g->specialBlockType);
      if (i >= 0 && i < 3) needBlock_[i] += g->amount - CountOf(state.collectedSpecialBlocks, g->specialBlockType);
    } else if (dynamic_cast<const CollectCollectableGoal*>(goal.get()) != nullptr) {
      needCollectables_ = true;
    } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal.get()) != nullptr) {
      needChocolateGone_ = true;
    }
  }
}

// Worth of clearing one cell: 1.0 for the tile plus a share for depth, then extras that add up. On
// a board 9 high a plain tile in row 8 gives 1.0 + 0.3 * 8 / 9, about 1.27, against 1.0 in row 0.
double Player::ClearedCellValue(int index) const {
  const Cell& c = cells_[static_cast<std::size_t>(index)];
  double v = 1.0 + kDepth * double(index / width_) / double(std::max(height_, 1));
  if (c.kind == Kind::Striped) v += kStripedSetOff;
  if (c.kind == Kind::Wrapped) v += kWrappedSetOff;
  if (c.color >= 0 && c.color < 6 && needColor_[c.color] > 0) v += kGoalCandy;
  if (c.element != 0) {
    // Either syrup counts as wanted when a goal needs one of the two, so clearing Syrup2 earns the
    // goal value while only Syrup1 is asked for.
    const bool wanted = needElement_[c.element] > 0 ||
                        (IsSyrup(c.element) &&
                         (needElement_[int(ElementType::Syrup1)] > 0 || needElement_[int(ElementType::Syrup2)] > 0));
    v += wanted ? kGoalLayer : kLayer;
  }
  if (collectableAbove_[static_cast<std::size_t>(index)] != 0) {
    v += needCollectables_ ? kUnderGoalCollectable : kUnderCollectable;
  }
  return v;
}

// Makes the swap in cells_, measures the runs through both cells, scores what they clear and
// undoes the swap. Three plain candies in the top row, with no layers, goals, collectables or
// blocks involved, give 3.0; a fourth in the row gives 4.0 plus 3.0 for the striped candy.
double Player::LineValue(int a, int b) {
  std::swap(cells_[static_cast<std::size_t>(a)], cells_[static_cast<std::size_t>(b)]);
  // Layers lie on the cells, not on the tiles: they stay where they were.
  std::swap(cells_[static_cast<std::size_t>(a)].element, cells_[static_cast<std::size_t>(b)].element);
  clearedList_.clear();
  double bonus = 0.0;
  auto colorAt = [this](int x, int y) -> int {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? cells_[static_cast<std::size_t>(x + y * width_)].color : -1;
  };
  for (int cell : {a, b}) {
    const int x = cell % width_;
    const int y = cell / width_;
    const int color = colorAt(x, y);
    // Has to come before the run search: colorAt also returns -1 outside the board, so a run of
    // colour -1 would not stop at the edge.
    if (color < 0) continue;
    int x0 = x;
    int x1 = x;
    int y0 = y;
    int y1 = y;
    while (colorAt(x0 - 1, y) == color) --x0;
    while (colorAt(x1 + 1, y) == color) ++x1;
    while (colorAt(x, y0 - 1) == color) --y0;
    while (colorAt(x, y1 + 1) == color) ++y1;
    const int h = x1 - x0 + 1;
    const int v = y1 - y0 + 1;
    auto mark = [this](int i) {
      // A cell shared by two lines enters the list once, so it is not paid for twice.
      if (cleared_[static_cast<std::size_t>(i)] == 0) {
        cleared_[static_cast<std::size_t>(i)] = 1;
        clearedList_.push_back(i);
      }
    };
    if (h >= 3) {
      for (int i = x0; i <= x1; ++i) mark(i + y * width_);
    }
    if (v >= 3) {
      for (int j = y0; j <= y1; ++j) mark(x + j * width_);
    }
    // The order matters where shapes overlap: a run of 4 crossed by a run of 3 counts as a wrapped
    // candy, and one of 5 as a bomb whatever crosses it.
    if (h >= 5 || v >= 5) {
      bonus += kBombMade;
    } else if (h >= 3 && v >= 3) {
      bonus += kWrappedMade;
    } else if (h == 4 || v == 4) {
      bonus += kStripedMade;
    }
  }
  double value = bonus;
  for (int i : clearedList_) value += ClearedCellValue(i);
  // Blocks beside the lines take a hit.
  for (int i : clearedList_) {
    const int x = i % width_;
    const int y = i / width_;
    const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& p : around) {
      if (p[0] < 0 || p[1] < 0 || p[0] >= width_ || p[1] >= height_) continue;
      const auto n = static_cast<std::size_t>(p[0] + p[1] * width_);
      const Cell& c = cells_[n];
      // A block touching several cleared cells is scored for the first of them only.
      if (c.kind != Kind::Block || blockSeen_[n] != 0) continue;
      blockSeen_[n] = 1;
      seenBlocks_.push_back(n);
      const bool chocolate = c.blockType == static_cast<std::int8_t>(SpecialBlockType::Chocolate);
      value += needChocolateGone_ && chocolate ? kGoalChocolate : needBlock_[c.blockType] > 0 ? kGoalBlock : kBlock;
    }
  }
  // Resets just the marks this call set; leftovers would make the next candidate miss cells and
  // blocks.
  for (int i : clearedList_) cleared_[static_cast<std::size_t>(i)] = 0;
  for (std::size_t n : seenBlocks_) blockSeen_[n] = 0;
  seenBlocks_.clear();
  // Undoes both swaps, which must wait until the scoring above has read the moved tiles.
  std::swap(cells_[static_cast<std::size_t>(a)].element, cells_[static_cast<std::size_t>(b)].element);
  std::swap(cells_[static_cast<std::size_t>(a)], cells_[static_cast<std::size_t>(b)]);
  return value;
}

// Fixed estimates by kind of pair, plus a count of matching candies when one is a bomb. Expects a
// pair that IsCombo accepts, as the last return takes whatever is left for striped with wrapped. A
// bomb on a plain candy with 12 of its colour on the board gives 6 + 12 = 18, or 6 + 12 * 2.5 = 36
// if a goal needs that colour.
double Player::ComboValue(int a, int b) const {
  const Cell& ca = cells_[static_cast<std::size_t>(a)];
  const Cell& cb = cells_[static_cast<std::size_t>(b)];
  auto colorCount = [this](int color) {
    int n = 0;
    for (const Cell& c : cells_) n += c.color == color ? 1 : 0;
    return n;
  };
  if (ca.kind == Kind::Bomb && cb.kind == Kind::Bomb) return 40.0;
  if (ca.kind == Kind::Bomb || cb.kind == Kind::Bomb) {
    const Cell& other = ca.kind == Kind::Bomb ? cb : ca;
    const int count = colorCount(other.color);
    const double goal = other.color >= 0 && other.color < 6 && needColor_[other.color] > 0 ? kGoalCandy : 0.0;
    if (other.kind == Kind::Candy) return 6.0 + double(count) * (1.0 + goal);
    return 25.0 + double(count) * (1.0 + goal);
  }
  if (ca.kind == Kind::Wrapped && cb.kind == Kind::Wrapped) return 18.0;
  if (ca.kind == Kind::Striped && cb.kind == Kind::Striped) return 14.0;
  return 20.0;  // striped with wrapped
}

// Leaves out untouched when it returns false, which also covers a board without cells.
bool Player::Choose(const GameBoard& board, Move& out) {
  if (board.Width() <= 0 || board.Height() <= 0) return false;
  Snapshot(board);
  const int cellCount = width_ * height_;
  bool found = false;
  Move best;
  // Noise is drawn for each candidate, the coin flip only when one takes the lead. The order of
  // candidates therefore decides how the generator is used up, and changing it changes the plays a
  // seed gives. On equal values the earlier candidate stays.
  auto consider = [&](int a, int b, bool combo) {
    const double value = (combo ? ComboValue(a, b) : LineValue(a, b)) + noise_ * double(rng_.Value());
    if (found && value <= best.value) return;
    found = true;
    best.value = value;
    best.combo = combo;
    // Which of the two the finger drags decides where a special candy lands.
    const bool flip = (rng_.NextU64() & 1U) != 0;
    best.from = flip ? b : a;
    best.to = flip ? a : b;
  };
  // The swaps the board accepts as lines, unless the pair is a combo (the
  // board resolves it as one).
  for (const GameBoard::Swap& swap : board.possibleSwaps) {
    const int a = board.IndexOfTile(swap.tileA.Get());
    const int b = board.IndexOfTile(swap.tileB.Get());
    // Indices outside the snapshot are dropped before cells_ is read with them.
    if (a < 0 || b < 0 || a >= cellCount || b >= cellCount) continue;
    const Cell& ca = cells_[static_cast<std::size_t>(a)];
    const Cell& cb = cells_[static_cast<std::size_t>(b)];
    if (!ca.pressable || !cb.pressable || IsCombo(ca.kind, cb.kind)) continue;
    consider(a, b, false);
  }
  // Combos go through whatever the lines say.
  for (int i = 0; i < cellCount; ++i) {
    const int x = i % width_;
    // Looking only right and down meets each neighbouring pair once. On a board 9 wide, cell 8 has
    // no right neighbour and pairs with cell 17 below.
    for (const int j : {x + 1 < width_ ? i + 1 : -1, i + width_ < cellCount ? i + width_ : -1}) {
      if (j < 0) continue;
      const Cell& ci = cells_[static_cast<std::size_t>(i)];
      const Cell& cj = cells_[static_cast<std::size_t>(j)];
      if (ci.pressable && cj.pressable && IsCombo(ci.kind, cj.kind)) consider(i, j, true);
    }
  }
  if (found) out = best;
  return found;
}

}  // namespace tessel_sim
