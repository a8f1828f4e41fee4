// A whole move on a plain board (BoardState), without a world: the swap or the
// combo, the matches and what each tile's explosion takes along, the element
// layers and blocks, falls and refills, cascades, collectables reaching the
// bottom and the spreading of chocolate. The operations keep the board's names
// and do what the board's do, in the same order and with the same random draws
// (engine::Random for the board's draws, the shuffle's own generator for
// chocolate), so a board and its snapshot that start from one generator state
// end the move alike. GameBoard shows and animates; where it has a decision to
// make that needs no picture it asks the functions at the end of this header.
//
// Timing: the board waits between the steps of a move in frame tasks, and two
// gravity passes may overlap (a cascade and a collected cherry). The rules keep
// the same order on a clock of frames at 60 a second: a pass starts its fall
// after its delay (at the earliest the next frame) and decides one second after
// the fall; what is due in the same frame runs in the order it was started.
//
//   Rules::BoardState state = ...;        // or board.Snapshot(state)
//   Rules::MoveRules rules(&config);
//   Rules::MoveReport report;
//   if (rules.PlayMove(state, dragged, other, report)) { ... state.cells ... }
#pragma once

#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

#include "game/board/board_rules.h"
#include "game/board/board_state.h"
#include "game/board/color_grid.h"

namespace engine {
class Rng;
}  // namespace engine

namespace Tessel::Game::UI {
enum class ComplimentType : std::int32_t;
}  // namespace Tessel::Game::UI

namespace Tessel::Game::Common {
class GameConfiguration;
}  // namespace Tessel::Game::Common

namespace Tessel::Game::Common::Rules {

// What a swap of two tiles does instead of an ordinary swap.
enum class ComboKind : std::int8_t {
  None,
  TwoColorBombs,
  ColorBombWithWrapped,
  ColorBombWithStriped,
  ColorBombWithCandy,
  TwoWrapped,
  WrappedWithStriped,
  TwoStriped,
};
// Bombs first (striped and wrapped candies are candies too), then wrapped, then
// striped; in either order of the pair.
[[nodiscard]] ComboKind ComboFor(Piece a, Piece b);

// The cells an exploding tile takes along, in order (outside cells as -1): a
// striped candy its row or column, a wrapped one the 3 x 3 square in reading
// order, a candy or colour bomb only itself, blocks and collectables nothing.
void ExplosionCells(Piece piece, StripeDirection direction, int x, int y, int width, int height, std::vector<int>& out);

// One layer off a cell: which element is credited and what is left. Each check
// sees the one before, so double syrup becomes single, never nothing.
struct LayerHit {
  ElementType credited = ElementType::None;  // None: there was no layer
  ElementType left = ElementType::None;
};
[[nodiscard]] LayerHit HitLayer(ElementType layer);

// The praise for a cascade, k being the cascades already counted this move:
// the 2nd, 4th and 6th are praised. False for the others.
[[nodiscard]] bool ComplimentForCascade(int k, UI::ComplimentType& out);

// The neighbour a chocolate eats: left, right, below, above, the first holding a
// tile that is not a block; -1 when none.
[[nodiscard]] int ChocolateTarget(const BoardState& state, int chocolate);

// Where the special candy of a pass's first match of four or more goes, and its
// colour. A player's match: on the dragged tile's new cell when the match holds
// it, else on the other swapped tile's, else nowhere; a cascade: on the cell of
// the tile picked at random, when it was still on the board.
struct SpecialCandyPlace {
  bool isPlayerMatch = false;
  bool holdsDragged = false;
  bool holdsOther = false;
  int draggedX = 0, draggedY = 0;
  CandyColor draggedColor = CandyColor::Blue;
  int otherX = 0, otherY = 0;
  CandyColor otherColor = CandyColor::Blue;
  int pickedIndex = -1;  // -1: the picked tile had gone
  CandyColor pickedColor = CandyColor::Blue;
};
// False when the candy goes nowhere; else its cell and colour.
[[nodiscard]] bool PlaceSpecialCandy(const SpecialCandyPlace& in, int width, int& x, int& y, CandyColor& color);

// A new random tile for a cell: a collectable (when `runtime` and one is still
// eligible, with the level's chance; it leaves the eligible list) or a candy of
// an available colour that is not the colour of the pair to its left or above
// (any available colour when that leaves none). The draws are the board's.
struct NewTile {
  bool collectable = false;
  CollectableType collectableType = CollectableType::Cherry;
  CandyColor color = CandyColor::Blue;
};
[[nodiscard]] NewTile DrawNewTile(const std::vector<CandyColor>& available, std::optional<CandyColor> leftPair,
                                  std::optional<CandyColor> abovePair, bool runtime, int collectableChance,
                                  std::vector<CollectableType>& eligible, std::vector<CandyColor>& scratch,
                                  engine::Rng& draws);

// The lines a striped combo sweeps around its centre, in order: rows first as
// the combo lists them, then columns. A row takes every tile of it; a column
// the tiles not yet taken.
struct SweepLine {
  bool row = true;
  int at = 0;
};
void SweepLines(ComboKind kind, StripeDirection a, StripeDirection b, int x, int y, std::vector<SweepLine>& out);

// What a move did besides changing the board.
struct MoveReport {
  std::vector<UI::ComplimentType> compliments;
  int spinsWon = 0;  // added to the player's balance (and the level's spin booster)
  int passes = 0;    // gravity passes run
  int chocolateSpread = 0;
  void Clear() {
    compliments.clear();
    spinsWon = 0;
    passes = 0;
    chocolateSpread = 0;
  }
};

class MoveRules {
 public:
  // Scores and spins come from `config`; without one every tile scores 0 and
  // pays nothing.
  explicit MoveRules(const GameConfiguration* config = nullptr);
  // The generators drawn from; by default the game's own two.
  void SetGenerators(engine::Rng& draws, engine::Rng& shuffles);

  // The player drags the tile on `dragged` onto its neighbour `other`: a combo
  // when the pair is one, an ordinary swap when it makes a line; then the board
  // is resolved until still. False (and nothing changes) for cells that are not
  // neighbours or a swap that makes neither.
  bool PlayMove(BoardState& state, int dragged, int other, MoveReport& report);
  // Runs what is still pending (passes, the generated candies' explosions)
  // until the board is still.
  void Settle(BoardState& state);

  // --- the steps, as the board names them ---------------------------------------

  // Resolves every current match once; schedules the next gravity pass. False
  // when there is none.
  bool HandleMatches(BoardState& state, bool isPlayerMatch);
  // Explodes the tile on the cell and what its pattern takes along.
  void ExplodeTile(BoardState& state, int index, bool didAnySpecialCandyExplode);
  // One tile, no pattern, no block damage (combos); ignores collectables,
  // tiles that stand explosions and empty cells.
  void ExplodeTileNonRecursive(BoardState& state, int index);
  void DestroyElements(BoardState& state, int index);
  void DestroySpecialBlocks(BoardState& state, int index, bool didAnySpecialCandyExplode);
  // Falls, then refills (with the board's draws for each new tile).
  void ApplyGravityInternal(BoardState& state);
  // The collectables at the bottom of their columns leave the board.
  bool CheckCollectables(BoardState& state);
  void ExpandChocolate(BoardState& state);
  // A new random tile for the cell (not placed): a candy that makes no line with
  // the two to its left or the two above; with `runtime` possibly a collectable.
  [[nodiscard]] Cell CreateTile(BoardState& state, int x, int y, bool runtime);
  // The combo of the tiles on the two cells; `tileB` is the dragged tile, now on
  // its new cell (the combo's centre).
  void ResolveCombo(BoardState& state, ComboKind kind, int tileA, int tileB);

  // Where the last call left its report (PlayMove's, or the steps' own).
  [[nodiscard]] const MoveReport& Report() const { return *report_; }

 private:
  // One entry of an explosion: the tile as it was when reached, and its cell.
  struct Exploded {
    Cell cell;
    int index = 0;
  };
  enum class EventKind : std::int8_t { Fall, Decide, Generated };
  struct Event {
    std::int64_t frame = 0;
    std::int64_t order = 0;
    EventKind kind = EventKind::Fall;
    bool operator>(const Event& o) const { return frame != o.frame ? frame > o.frame : order > o.order; }
  };

  void StartPass(double delay);
  void RunEvent(BoardState& state, const Event& event);
  void ExplodeTile(BoardState& state, const Exploded& tile, bool didAnySpecialCandyExplode);
  void ExplodeTileRecursive(BoardState& state, const Exploded& tile, std::vector<Exploded>& exploded);
  void DestroySpecialBlocksInternal(BoardState& state, int index);
  void CreditElement(BoardState& state, ElementType element);
  void UpdateScore(BoardState& state, int score) { state.gameState.score += score; }
  int TileScore(const Cell& cell) const;
  int PaidSpins(BoardState& state, const Cell& cell) const;
  void AddSpinsWin(BoardState& state, int spins);
  void CreateSpecialCandy(BoardState& state, const Match& match, const std::vector<Exploded>& tiles, bool isPlayerMatch,
                          int pickedIndex, CandyColor pickedColor);
  // The colour bomb's partners of one colour become new special candies that go
  // off 1.5 s later.
  void ReplaceColor(BoardState& state, CandyColor color, bool wrapped);
  void SweepRow(const BoardState& state, int row);
  void SweepColumn(const BoardState& state, int column);
  std::vector<SweepLine> lines_;
  int Draw(int min, int max);

  const GameConfiguration* config_ = nullptr;
  engine::Rng* draws_ = nullptr;
  engine::Rng* shuffles_ = nullptr;
  MoveReport ownReport_;
  MoveReport* report_ = &ownReport_;

  std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
  std::int64_t now_ = 0;
  std::int64_t order_ = 0;
  std::vector<Exploded> generated_;

  // Buffers kept from call to call.
  ColorGrid grid_;
  MatchSet found_;
  std::vector<std::vector<Exploded>> matchTiles_;
  std::vector<Exploded> exploded_;
  std::vector<int> taken_;
  FillGrid fill_;
  std::vector<Fall> falls_;
  std::vector<int> refills_;
  std::vector<CandyColor> candidates_;
  std::vector<int> sweep_;
  std::vector<int> chocolates_;
  std::vector<int> collected_;
  std::vector<CellSwap> swaps_;
};

}  // namespace Tessel::Game::Common::Rules
