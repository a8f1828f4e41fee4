/*
 * Plays one swap and the whole cascade after it on a BoardState, with no waiting in real time.
 * PlayMove checks and applies the swap, then starts either a combo or the first round of matches;
 * both queue events, which Settle runs until none are left. A Fall event applies gravity and
 * refills, and the Decide event after it looks for matches, which queue another Fall, or lets
 * chocolate grow when there are none. Tiles are followed by id, since cells change hands during
 * explosions. The scratch lists are members reused from call to call, and the order of the random
 * draws is part of the result: one draw more or less changes what the same seed plays.
 */
#include "game/board/move_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/random.h"
#include "game/board/board_links.h"
#include "game/board/list_shuffle.h"
#include "game/core/game_configuration.h"

namespace Tessel::Game::Common::Rules {
namespace {

// Waits are counted in whole frames: 0.5 s becomes 30, and a wait of 0 is raised to 1 by FramesOf.
constexpr double kFramesPerSecond = 60.0;
// Falls and drops take 0.5 s: a pass decides one second after its fall.
constexpr std::int64_t kSettleFrames = 60;
// The colour-bomb combos' generated candies go off 1.5 s after the swap.
constexpr std::int64_t kGeneratedFrames = 90;
// The blasts of the generated candies are followed by a fall 30 frames later.
constexpr double kGravityAfterGenerated = 0.5;
// Used when a round of matches held a striped or wrapped candy; other rounds fall after one frame.
constexpr double kComboMatchDelay = 0.5;

// A wait of `seconds` started in some frame ends in a later one.
std::int64_t FramesOf(double seconds) { return std::max<std::int64_t>(1, std::llround(seconds * kFramesPerSecond)); }

}  // namespace

// A size of zero or less gives an empty board. The three lists share one index and must keep the
// same length. nextId goes on counting, so an id kept from before the reset cannot match a tile
// placed after it.
void BoardState::Reset(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  const auto size = static_cast<std::size_t>(width_ * height_);
  cells.assign(size, Cell{});
  elements.assign(size, ElementType::None);
  holes.assign(size, 0);
}

// Overwrites the cell without scoring what stood there. The fresh id is what lets ExplodeTile tell
// the new tile from an old one it still remembers on the same cell. Outside the board nothing is
// placed and the result is 0, which the rules treat as no tile.
std::uint64_t BoardState::Place(int x, int y, Cell cell) {
  if (!Inside(x, y)) return 0;
  cell.id = nextId++;
  cells[static_cast<std::size_t>(Index(x, y))] = cell;
  return cell.id;
}

bool BoardState::HasChocolate() const {
  return std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.IsBlock(SpecialBlockType::Chocolate); });
}

std::optional<TileScoreType> TileScoreKindOf(const Cell& cell) {
  return ClassifyTileForScore(cell.IsSpecialCandy(), cell.piece == Piece::Block, cell.piece == Piece::Collectable,
                              cell.IsCandy());
}

std::optional<CollectableType> CollectableKindOf(const Cell& cell) {
  if (cell.piece == Piece::Collectable) return cell.collectable;
  return std::nullopt;
}

// --- decisions the board asks for too ----------------------------------------------

ComboKind ComboFor(Piece a, Piece b) {
  // Tests the pair in both orders, so the kind of combo does not depend on which tile was dragged.
  const auto either = [a, b](Piece p, Piece q) { return (a == p && b == q) || (a == q && b == p); };
  const auto isCandy = [](Piece p) { return p == Piece::Candy || p == Piece::Striped || p == Piece::Wrapped; };
  if (a == Piece::ColorBomb && b == Piece::ColorBomb) return ComboKind::TwoColorBombs;
  if (either(Piece::ColorBomb, Piece::Wrapped)) return ComboKind::ColorBombWithWrapped;
  if (either(Piece::ColorBomb, Piece::Striped)) return ComboKind::ColorBombWithStriped;
  // isCandy takes striped and wrapped candies too, so the two more exact bomb pairs have to be
  // tested before this one. Otherwise a bomb with a striped candy would end up here.
  if ((a == Piece::ColorBomb && isCandy(b)) || (isCandy(a) && b == Piece::ColorBomb)) {
    return ComboKind::ColorBombWithCandy;
  }
  if (a == Piece::Wrapped && b == Piece::Wrapped) return ComboKind::TwoWrapped;
  if (either(Piece::Wrapped, Piece::Striped)) return ComboKind::WrappedWithStriped;
  if (a == Piece::Striped && b == Piece::Striped) return ComboKind::TwoStriped;
  // A colour bomb beside a collectable lands here as well, so PlayMove demands a line from that
  // swap.
  return ComboKind::None;
}

// Appends to `out` without clearing it, which ExplodeTileRecursive needs because it uses one list
// as a stack. Cells off the board are added as -1 and the caller has to skip them: a wrapped candy
// at (0, 0) gives nine entries, five of them -1.
void ExplosionCells(Piece piece, StripeDirection direction, int x, int y, int width, int height,
                    std::vector<int>& out) {
  const auto cell = [width, height](int cx, int cy) {
    return cx >= 0 && cy >= 0 && cx < width && cy < height ? cx + cy * width : -1;
  };
  switch (piece) {
    case Piece::Candy:
    case Piece::ColorBomb: out.push_back(cell(x, y)); break;
    case Piece::Striped:
      if (direction == StripeDirection::Horizontal) {
        for (int i = 0; i < width; ++i) out.push_back(cell(i, y));
      } else {
        for (int j = 0; j < height; ++j) out.push_back(cell(x, j));
      }
      break;
    case Piece::Wrapped:
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) out.push_back(cell(x + dx, y + dy));
      }
      break;
    // These pieces reach no cell, not even their own; ExplodeTileRecursive adds the tile itself to
    // its list separately.
    case Piece::Block:
    case Piece::Collectable:
    case Piece::None: break;
  }
}

// One hit takes one layer. A credited value of None tells the caller that there was nothing to
// take off, and the layer is handed back as it was.
LayerHit HitLayer(ElementType layer) {
  switch (layer) {
    case ElementType::Honey: return {ElementType::Honey, ElementType::None};
    case ElementType::Syrup1: return {ElementType::Syrup1, ElementType::None};
    case ElementType::Syrup2: return {ElementType::Syrup2, ElementType::Syrup1};
    case ElementType::Ice: return {ElementType::Ice, ElementType::None};
    case ElementType::None: break;
  }
  return {ElementType::None, layer};
}

// Only exactly 1, 3 and 5 earn praise; for other counts the result is false and `out` is left
// alone.
bool ComplimentForCascade(int k, UI::ComplimentType& out) {
  switch (k) {
    case 1: out = UI::ComplimentType::Good; return true;
    case 3: out = UI::ComplimentType::Super; return true;
    case 5: out = UI::ComplimentType::Yummy; return true;
    default: return false;
  }
}

// Picks the first neighbour that can be eaten in the fixed order below, with no draw, so the
// result depends on the board alone. Special candies and collectables can be eaten; empty cells
// and blocks cannot. The result is -1 when the chocolate is hemmed in.
int ChocolateTarget(const BoardState& state, int chocolate) {
  static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};  // left, right, below, above
  const int width = state.Width();
  if (width <= 0) return -1;
  const int x = chocolate % width;
  const int y = chocolate / width;
  for (const auto& d : kNeighbours) {
    // The neighbour may lie off the board, so this relies on At giving an empty cell there.
    const Cell& eaten = state.At(x + d[0], y + d[1]);
    if (eaten.Empty() || eaten.piece == Piece::Block) continue;
    return state.Index(x + d[0], y + d[1]);
  }
  return -1;
}

// In a player's match the dragged tile's cell wins over the other one, and the picked tile is not
// a fallback. When the result is false, x, y and color are unchanged.
bool PlaceSpecialCandy(const SpecialCandyPlace& in, int width, int& x, int& y, CandyColor& color) {
  if (in.isPlayerMatch) {
    if (in.holdsDragged) {
      x = in.draggedX;
      y = in.draggedY;
      color = in.draggedColor;
      return true;
    }
    if (in.holdsOther) {
      x = in.otherX;
      y = in.otherY;
      color = in.otherColor;
      return true;
    }
    return false;
  }
  // A picked index of -1 means that the tile was already gone when it was picked. Otherwise the
  // index splits into column and row: 29 on a board 9 wide is (2, 3).
  if (in.pickedIndex < 0 || width <= 0) return false;
  x = in.pickedIndex % width;
  y = in.pickedIndex / width;
  color = in.pickedColor;
  return true;
}

NewTile DrawNewTile(const std::vector<CandyColor>& available, std::optional<CandyColor> leftPair,
                    std::optional<CandyColor> abovePair, bool runtime, int collectableChance,
                    std::vector<CollectableType>& eligible, std::vector<CandyColor>& scratch, engine::Rng& draws) {
  // The colours that would complete a line with the two candies to the left or the two above are
  // taken out of a copy, so the board's own list keeps them for the next tile.
  scratch = available;
  for (const std::optional<CandyColor> pair : {leftPair, abovePair}) {
    if (!pair) continue;
    auto it = std::find(scratch.begin(), scratch.end(), *pair);
    if (it != scratch.end()) scratch.erase(it);
  }
  NewTile made;
  // The chance is drawn only while a collectable is left to give, so an empty list also means one
  // draw fewer for this tile.
  if (runtime && !eligible.empty()) {
    // <= so that a chance of 0 still gives a collectable one time in a hundred.
    if (draws.Range(0, 100) <= collectableChance) {
      // The collectable given is struck off the caller's list, so one entry yields one tile.
      const auto i = static_cast<std::size_t>(draws.Range(0, static_cast<int>(eligible.size())));
      made.collectable = true;
      made.collectableType = eligible[i];
      eligible.erase(eligible.begin() + static_cast<std::ptrdiff_t>(i));
      return made;
    }
  }
  // Fewer than three colours can exclude them all: then a line is unavoidable
  // and any available colour will do.
  if (scratch.empty()) scratch = available;
  // Even with no colour listed a candy comes out, and the draw below gets a range of at least one.
  if (scratch.empty()) scratch.push_back(CandyColor::Blue);
  made.color = scratch[static_cast<std::size_t>(draws.Range(0, static_cast<int>(scratch.size())))];
  return made;
}

// Lines may fall off the board, as row -1 does for y = 0; SweepRow and SweepColumn drop them. Rows
// must come before columns, because only SweepColumn looks for cells already collected.
void SweepLines(ComboKind kind, StripeDirection a, StripeDirection b, int x, int y, std::vector<SweepLine>& out) {
  out.clear();
  if (kind == ComboKind::WrappedWithStriped) {
    for (int row = y - 1; row <= y + 1; ++row) out.push_back({true, row});
    for (int column = x - 1; column <= x + 1; ++column) out.push_back({false, column});
  } else if (kind != ComboKind::TwoStriped) {
    return;
  } else if (a == StripeDirection::Horizontal && b == StripeDirection::Horizontal) {
    for (int row = y - 1; row <= y + 1; ++row) out.push_back({true, row});
  } else if (a == StripeDirection::Vertical && b == StripeDirection::Vertical) {
    for (int column = x - 1; column <= x + 1; ++column) out.push_back({false, column});
  } else {
    // One horizontal and one vertical stripe clear a single cross, whichever tile has which
    // direction.
    out.push_back({true, y});
    out.push_back({false, x});
  }
}

// --- the move ----------------------------------------------------------------------

MoveRules::MoveRules(const GameConfiguration* config)
    : config_(config), draws_(&engine::Random::Global()), shuffles_(&Core::ListShuffle::SharedGenerator()) {}

// Only the addresses are kept, so both generators must outlive their use here. The first serves
// tiles, picks and stripe directions, the second the order of the chocolates.
void MoveRules::SetGenerators(engine::Rng& draws, engine::Rng& shuffles) {
  draws_ = &draws;
  shuffles_ = &shuffles;
}

// `max` itself is not drawn: callers pass a list's size and use the result as an index.
int MoveRules::Draw(int min, int max) { return draws_->Range(min, max); }

int MoveRules::TileScore(const Cell& cell) const { return config_ != nullptr ? config_->GetTileScore(cell) : 0; }

// The checks stand before the first change, so a refused swap returns false with the board as it
// was. The report is cleared either way, and it must live until the call ends because the events
// write into it.
bool MoveRules::PlayMove(BoardState& state, int dragged, int other, MoveReport& report) {
  report.Clear();
  report_ = &report;
  const int width = state.Width();
  if (width <= 0 || dragged < 0 || other < 0 || dragged >= state.Size() || other >= state.Size()) return false;
  const int dx = std::abs(dragged % width - other % width);
  const int dy = std::abs(dragged / width - other / width);
  // Comparing columns and rows keeps neighbours in the list from passing as neighbours on the
  // board: on a board 9 wide, cells 8 and 9 give dx = 8 and dy = 1.
  if (dx + dy != 1) return false;
  const Cell& from = state.At(dragged);
  const Cell& to = state.At(other);
  // What the pointer cannot press or swap onto.
  for (const int index : {dragged, other}) {
    const Cell& c = state.At(index);
    if (c.Empty() || c.piece == Piece::Block || state.ElementAt(index) == ElementType::Ice) return false;
  }

  // The tile moved onto first, the dragged one second, as the combos take them.
  const ComboKind combo = ComboFor(to.piece, from.piece);
  // A combo needs no line. Any other swap is tried on a grid of colours first, so nothing has to
  // be swapped back when it is refused.
  if (combo == ComboKind::None) {
    grid_.Reset(width, state.Height());
    for (int i = 0; i < state.Size(); ++i) {
      const Cell& c = state.At(i);
      if (!c.Empty())
        grid_.Set(i % width, i / width, c.IsCandy() ? static_cast<std::int8_t>(c.color) : ColorGrid::kNoCandy);
    }
    if (!SwapMakesLine(grid_, dragged, other)) return false;
  }

  // Copies are taken because from and to may refer to the very cells that the swap exchanges.
  const Cell draggedCell = from;
  const Cell otherCell = to;
  std::swap(state.Mutable(dragged), state.Mutable(other));
  state.lastSelectedTile = draggedCell.id;
  // After the swap the dragged tile stands on `other`, so its position comes from that index and
  // the other tile's from `dragged`. Dragging (1, 1) to (2, 1) stores (2, 1) here.
  state.lastSelectedTileX = other % width;
  state.lastSelectedTileY = other / width;
  state.lastOtherSelectedTile = otherCell.id;
  state.lastOtherSelectedTileX = dragged % width;
  state.lastOtherSelectedTileY = dragged / width;
  if (combo != ComboKind::None) {
    // The indices now name the exchanged tiles: `dragged` holds the tile that was moved onto, and
    // `other`, passed second, is the cell where the player dropped his tile and the centre of the
    // combo.
    ResolveCombo(state, combo, dragged, other);
  } else {
    // Kept for CreateSpecialCandy, which passes it on when the kind of special candy is chosen.
    state.verticalSwap = dx == 0;
    if (draggedCell.IsCandy()) state.lastSelectedCandyColor = draggedCell.color;
    if (otherCell.IsCandy()) state.lastOtherSelectedCandyColor = otherCell.color;
    HandleMatches(state, true);
  }
  Settle(state);
  return true;
}

// Handlers queue further events, so this ends only when one round queues nothing more. The event
// is copied before pop, which would destroy the one top refers to, and now_ cannot move backwards.
void MoveRules::Settle(BoardState& state) {
  while (!events_.empty()) {
    const Event event = events_.top();
    events_.pop();
    now_ = std::max(now_, event.frame);
    RunEvent(state, event);
  }
}

// FramesOf gives at least one frame, so a pass started with 0.0 still falls after the current
// event and not inside it.
void MoveRules::StartPass(double delay) { events_.push({now_ + FramesOf(delay), order_++, EventKind::Fall}); }

void MoveRules::RunEvent(BoardState& state, const Event& event) {
  switch (event.kind) {
    case EventKind::Fall:
      ++report_->passes;
      ApplyGravityInternal(state);
      // The decision keeps the order number of its fall. A plain match at frame 0 thus falls at
      // frame 1 and is decided at frame 61.
      events_.push({now_ + kSettleFrames, event.order, EventKind::Decide});
      break;
    case EventKind::Decide:
      if (!HandleMatches(state, false)) {
        // The cascade is over.
        ExpandChocolate(state);
        // Cleared only after ExpandChocolate has read it, so chocolate destroyed earlier in the
        // cascade stops the growth at its end.
        state.explodedChocolate = false;
      }
      // Runs after a round with matches too. A collectable that leaves opens a gap, which needs a
      // fall even if no match does.
      if (CheckCollectables(state)) StartPass(0.0);
      break;
    case EventKind::Generated: {
      const std::vector<Exploded> generated = generated_;
      generated_.clear();
      // These are the tiles as they were made. One already caught in an earlier blast still blasts
      // from its old cell, but ExplodeTile does not count it a second time.
      for (const Exploded& tile : generated) ExplodeTile(state, tile, false);
      StartPass(kGravityAfterGenerated);
      break;
    }
  }
}

// --- matches -----------------------------------------------------------------------

bool MoveRules::HandleMatches(BoardState& state, bool isPlayerMatch) {
  const int width = state.Width();
  grid_.Reset(width, state.Height());
  for (int i = 0; i < state.Size(); ++i) {
    const Cell& c = state.At(i);
    if (!c.Empty())
      grid_.Set(i % width, i / width, c.IsCandy() ? static_cast<std::int8_t>(c.color) : ColorGrid::kNoCandy);
  }
  // With no match the function leaves here, before it has drawn a number or changed the state.
  const std::vector<const Match*>& matches = FindMatches(grid_, found_);
  if (matches.empty()) return false;
  // The tiles as they are now: the explosions below change the cells.
  if (matchTiles_.size() < matches.size()) matchTiles_.resize(matches.size());
  // matchTiles_ does not shrink, so entries past matches.size() may be left from an earlier round.
  // The ones in use are cleared before they are filled.
  for (std::size_t m = 0; m < matches.size(); ++m) {
    std::vector<Exploded>& tiles = matchTiles_[m];
    tiles.clear();
    for (const int cell : matches[m]->cells) tiles.push_back({state.At(cell), cell});
  }

  // Once set, this stays set for the later matches of the same round: they create no special
  // candy, and their explosions spare the blocks beside them.
  bool combo = false;
  bool create = true;
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const Match& match = *matches[m];
    const std::vector<Exploded>& tiles = matchTiles_[m];
    if (tiles.empty()) continue;
    // Drawn for a player's match as well, where the pick is not used for placing. Leaving the draw
    // out there would shift the numbers after it.
    const Exploded& picked = tiles[static_cast<std::size_t>(Draw(0, static_cast<int>(tiles.size())))];
    // An earlier match of this round may have taken or replaced the tile, and a different id shows
    // that. The index is then -1 and a cascade places no candy.
    const int pickedIndex = state.At(picked.index).id == picked.cell.id ? picked.index : -1;
    const CandyColor pickedColor = picked.cell.IsCandy() ? picked.cell.color : CandyColor::Blue;

    for (const Exploded& tile : tiles) {
      if (tile.cell.piece == Piece::Striped || tile.cell.piece == Piece::Wrapped) combo = true;
    }
    for (const Exploded& tile : tiles) ExplodeTile(state, tile, combo);

    if (create && !combo && tiles.size() >= 4) {
      // The first match of four or more decides, whether or not a candy comes of it.
      create = false;
      // Called after the match's tiles have gone, since they would otherwise take the new candy
      // with them. Its new id also keeps it apart from the old tile that a later match may list on
      // the same cell.
      CreateSpecialCandy(state, match, tiles, isPlayerMatch, pickedIndex, pickedColor);
    }
  }

  if (isPlayerMatch) {
    state.consecutiveCascades = 0;
  } else {
    // The value before the increment is used. The first cascade after a player's match therefore
    // has k = 0 and earns nothing, and the second has k = 1 and earns Good.
    const int k = state.consecutiveCascades++;
    UI::ComplimentType praise{};
    if (ComplimentForCascade(k, praise)) report_->compliments.push_back(praise);
  }
  // One pass serves all the matches of the round.
  StartPass(combo ? kComboMatchDelay : 0.0);
  return true;
}

void MoveRules::CreateSpecialCandy(BoardState& state, const Match& match, const std::vector<Exploded>& tiles,
                                   bool isPlayerMatch, int pickedIndex, CandyColor pickedColor) {
  // The search goes through the remembered tiles, because the board's own cells have been emptied
  // by now. An id of 0 stands for no tile and is not looked for.
  const auto holds = [&tiles](std::uint64_t id) {
    return id != 0 && std::any_of(tiles.begin(), tiles.end(), [id](const Exploded& t) { return t.cell.id == id; });
  };
  SpecialCandyPlace place;
  place.isPlayerMatch = isPlayerMatch;
  place.holdsDragged = isPlayerMatch && holds(state.lastSelectedTile);
  place.holdsOther = isPlayerMatch && holds(state.lastOtherSelectedTile);
  place.draggedX = state.lastSelectedTileX;
  place.draggedY = state.lastSelectedTileY;
  place.draggedColor = state.lastSelectedCandyColor;
  place.otherX = state.lastOtherSelectedTileX;
  place.otherY = state.lastOtherSelectedTileY;
  place.otherColor = state.lastOtherSelectedCandyColor;
  place.pickedIndex = pickedIndex;
  place.pickedColor = pickedColor;
  int x = 0;
  int y = 0;
  CandyColor color = CandyColor::Blue;
  if (!PlaceSpecialCandy(place, state.Width(), x, y, color) || !state.Inside(x, y)) return;

  Cell made;
  made.color = color;
  switch (SpecialCandyFor(match, state.verticalSwap)) {
    case SpecialCandyKind::ColorBomb: made.piece = Piece::ColorBomb; break;
    case SpecialCandyKind::Wrapped: made.piece = Piece::Wrapped; break;
    case SpecialCandyKind::StripedVertical:
      made.piece = Piece::Striped;
      made.direction = StripeDirection::Vertical;
      break;
    case SpecialCandyKind::StripedHorizontal:
      made.piece = Piece::Striped;
      made.direction = StripeDirection::Horizontal;
      break;
    case SpecialCandyKind::None: return;
  }
  // The match's colour is dropped: a bomb stores the same one whichever candies made it.
  if (made.piece == Piece::ColorBomb) made.color = CandyColor::Blue;
  made.destructable = DefaultDestructable(made.piece, made.block);
  // Whatever stood on the cell is gone.
  state.Place(x, y, made);
}

// --- explosions --------------------------------------------------------------------

void MoveRules::ExplodeTile(BoardState& state, int index, bool didAnySpecialCandyExplode) {
  // Takes the tile that stands on the cell now; the overload below works from a remembered tile,
  // which may have gone since.
  if (index < 0 || index >= state.Size()) return;
  ExplodeTile(state, Exploded{state.At(index), index}, didAnySpecialCandyExplode);
}

// Works in two steps: the chain is collected first while the board stays unchanged, then its tiles
// are counted and removed. Collecting and removing together would let early removals cut the chain
// short.
void MoveRules::ExplodeTile(BoardState& state, const Exploded& tile, bool didAnySpecialCandyExplode) {
  exploded_.clear();
  ExplodeTileRecursive(state, tile, exploded_);
  int sum = 0;
  for (const Exploded& each : exploded_) {
    // Skips tiles that have left their cell. That happens with a remembered tile taken earlier,
    // and with a block that DestroySpecialBlocks removed and counted for a neighbour in this same
    // loop.
    if (each.cell.id == 0 || state.At(each.index).id != each.cell.id) continue;
    const Cell& cell = each.cell;
    if (cell.IsCandy()) state.gameState.AddCandy(cell.color);
    if (cell.piece == Piece::Block) state.gameState.AddSpecialBlock(cell.block);
    sum += TileScore(cell);
    DestroyElements(state, each.index);
    DestroySpecialBlocks(state, each.index, didAnySpecialCandyExplode);
    state.Mutable(each.index) = Cell{};
  }
  // The tiles' points go in as one sum, while layers and neighbouring blocks have already added
  // their own.
  UpdateScore(state, sum);
}

void MoveRules::ExplodeTileRecursive(BoardState& state, const Exploded& tile, std::vector<Exploded>& exploded) {
  if (tile.cell.Empty()) return;
  // This level's part of the stack; deeper levels append after it and cut
  // their part off again before returning.
  const std::size_t first = taken_.size();
  ExplosionCells(tile.cell.piece, tile.cell.direction, tile.index % state.Width(), tile.index / state.Width(),
                 state.Width(), state.Height(), taken_);
  const std::size_t last = taken_.size();
  // The tile must be listed before its cells are followed. Two striped candies in one row reach
  // each other, and only the id search below keeps that from recursing without end.
  exploded.push_back(tile);
  // A candy or colour bomb takes only itself, not whatever stands on its cell
  // now: a tile reached again after it went may have been replaced there.
  if (tile.cell.piece == Piece::Candy || tile.cell.piece == Piece::ColorBomb) {
    taken_.resize(first);
    return;
  }
  // Walks by index because deeper levels append to taken_ and may move its storage. The chain is
  // followed depth first: a wrapped candy met halfway along a row adds its own blast before the
  // rest of the row.
  for (std::size_t i = first; i < last; ++i) {
    const int index = taken_[i];
    if (index < 0) continue;
    const Cell& other = state.At(index);
    if (other.Empty() || !other.destructable) continue;
    const std::uint64_t id = other.id;
    if (std::any_of(exploded.begin(), exploded.end(), [id](const Exploded& e) { return e.cell.id == id; })) continue;
    ExplodeTileRecursive(state, Exploded{other, index}, exploded);
  }
  taken_.resize(first);
}

// Takes just the one tile: a striped or wrapped candy removed this way does not blast, and
// neighbouring blocks stay. Collectables are spared. Indices of -1 and emptied cells do nothing,
// so combos can pass their lists unfiltered.
void MoveRules::ExplodeTileNonRecursive(BoardState& state, int index) {
  if (index < 0 || index >= state.Size()) return;
  const Cell cell = state.At(index);
  if (cell.Empty() || cell.piece == Piece::Collectable || !cell.destructable) return;
  if (cell.IsCandy()) state.gameState.AddCandy(cell.color);
  if (cell.piece == Piece::Block) state.gameState.AddSpecialBlock(cell.block);
  UpdateScore(state, TileScore(cell));
  DestroyElements(state, index);
  state.Mutable(index) = Cell{};
  // Set whenever no chocolate stands on the board, so also on a board that had none to begin with.
  if (!state.HasChocolate()) state.gameState.destroyedAllChocolates = true;
}

// --- element layers and blocks -----------------------------------------------------

void MoveRules::CreditElement(BoardState& state, ElementType element) {
  // The goal is credited even without a configuration; only the points depend on one.
  state.gameState.AddElement(element);
  UpdateScore(state, config_ != nullptr ? config_->GetElementScore(element) : 0);
}

// Takes one layer from the cell. Syrup2 needs two calls: the first credits Syrup2 and leaves
// Syrup1, the second credits Syrup1 and leaves the cell bare.
void MoveRules::DestroyElements(BoardState& state, int index) {
  if (index < 0 || index >= state.Size()) return;
  ElementType& layer = state.elements[static_cast<std::size_t>(index)];
  const LayerHit hit = HitLayer(layer);
  if (hit.credited == ElementType::None) return;
  layer = hit.left;
  CreditElement(state, hit.credited);
}

void MoveRules::DestroySpecialBlocks(BoardState& state, int index, bool didAnySpecialCandyExplode) {
  // In a round with a striped or wrapped candy, blocks go only when a blast reaches them, not for
  // standing beside an exploded tile.
  if (didAnySpecialCandyExplode) return;
  const int x = index % state.Width();
  const int y = index / state.Width();
  const auto cell = [&state](int cx, int cy) { return state.Inside(cx, cy) ? state.Index(cx, cy) : -1; };
  DestroySpecialBlocksInternal(state, cell(x - 1, y));
  DestroySpecialBlocksInternal(state, cell(x + 1, y));
  DestroySpecialBlocksInternal(state, cell(x, y + 1));
  DestroySpecialBlocksInternal(state, cell(x, y - 1));
  DestroySpecialBlocksInternal(state, index);
  if (!state.HasChocolate()) state.gameState.destroyedAllChocolates = true;
}

void MoveRules::DestroySpecialBlocksInternal(BoardState& state, int index) {
  if (index < 0) return;
  // A copy, because the cell is emptied before the block's kind is read again for the chocolate
  // flag.
  const Cell block = state.At(index);
  if (block.piece != Piece::Block || !block.destructable) return;
  state.gameState.AddSpecialBlock(block.block);
  UpdateScore(state, TileScore(block));
  state.Mutable(index) = Cell{};
  // ExpandChocolate reads this at the end of the cascade and then lets nothing grow.
  if (block.block == SpecialBlockType::Chocolate) state.explodedChocolate = true;
}

// --- gravity -----------------------------------------------------------------------

void MoveRules::ApplyGravityInternal(BoardState& state) {
  // Plans on a reduced grid and then repeats the plan on the state. Only the tiles move; layers
  // and holes belong to their cells and stay.
  const int width = state.Width();
  fill_.Reset(width, state.Height());
  for (int i = 0; i < state.Size(); ++i) {
    const Cell& c = state.At(i);
    const FillGrid::Fill kind = c.Empty()                 ? FillGrid::Fill::Empty
                                : c.piece == Piece::Block ? FillGrid::Fill::Block
                                                          : FillGrid::Fill::Tile;
    fill_.Set(i % width, i / width, kind, state.holes[static_cast<std::size_t>(i)] != 0);
  }
  PlanFalls(fill_, falls_);
  for (const Fall& fall : falls_) {
    // The whole cell moves with its id, so a tile is still recognised after a fall. The falls run
    // in planned order, since one may land on a cell that another has just left.
    state.Mutable(fall.to) = state.At(fall.from);
    state.Mutable(fall.from) = Cell{};
  }
  // The falls above changed only the state, so this relies on PlanFalls having brought fill_ up to
  // date.
  PlanRefills(fill_, refills_);
  for (const int index : refills_) {
    const int x = index % width;
    const int y = index / width;
    const Cell made = CreateTile(state, x, y, true);
    // Placed before the next tile is drawn, so that one's line check sees this candy too.
    state.Place(x, y, made);
  }
}

Cell MoveRules::CreateTile(BoardState& state, int x, int y, bool runtime) {
  // Gives a colour only when both cells hold candies of the same one. For a tile at x = 2 these
  // are x = 1 and x = 0; near the edge a cell lies off the board, and At must then give an empty
  // one.
  const auto pairColor = [&state](int x1, int y1, int x2, int y2) -> std::optional<CandyColor> {
    const Cell& a = state.At(x1, y1);
    const Cell& b = state.At(x2, y2);
    if (!a.IsCandy() || !b.IsCandy() || a.color != b.color) return std::nullopt;
    return a.color;
  };
  const NewTile drawn = DrawNewTile(state.availableColors, pairColor(x - 1, y, x - 2, y), pairColor(x, y - 1, x, y - 2),
                                    runtime, state.collectableChance, state.eligibleCollectables, candidates_, *draws_);
  Cell made;
  if (drawn.collectable) {
    made.piece = Piece::Collectable;
    made.collectable = drawn.collectableType;
  } else {
    made.piece = Piece::Candy;
    made.color = drawn.color;
  }
  // The flag follows from the piece, so it has to be set after the piece is known.
  made.destructable = DefaultDestructable(made.piece, made.block);
  return made;
}

// --- collectables, spins, chocolate ------------------------------------------------

bool MoveRules::CheckCollectables(BoardState& state) {
  collected_.clear();
  for (int x = 0; x < state.Width(); ++x) {
    for (int y = state.Height() - 1; y >= 0; --y) {
      const Cell& tile = state.At(x, y);
      // Looks past empty cells and unbreakable blocks from the bottom up, so a collectable resting
      // on an unbreakable block has arrived as well. The first other tile ends the column, which
      // yields at most one collectable per check.
      if (tile.Empty() || tile.IsBlock(SpecialBlockType::Unbreakable)) continue;
      if (tile.piece == Piece::Collectable) collected_.push_back(state.Index(x, y));
      break;
    }
  }
  if (collected_.empty()) return false;
  int spins = 0;
  for (const int index : collected_) {
    // Copied first because the cell is emptied before its kind is credited and its spins and
    // points are worked out.
    const Cell cell = state.At(index);
    state.Mutable(index) = Cell{};
    state.gameState.AddCollectable(cell.collectable);
    if (config_ != nullptr) {
      spins += PaidSpins(state, cell);
      UpdateScore(state, TileScore(cell));
    }
  }
  AddSpinsWin(state, spins);
  return true;
}

int MoveRules::PaidSpins(BoardState& state, const Cell& cell) const {
  const int spins = config_ != nullptr ? config_->GetTileSpins(cell) : 0;
  // An unpaid cherry uses up the spins of one collectable, and one worth no spins does not lower
  // the count. With one unpaid and two collected that are worth 1 spin each, the first gives 0 and
  // the second 1.
  if (spins > 0 && state.unpaidCherries > 0) {
    --state.unpaidCherries;
    return 0;
  }
  return spins;
}

void MoveRules::AddSpinsWin(BoardState& state, int spins) {
  if (spins <= 0) return;
  // The first level teaches the slot machine itself; it does not open on its own there.
  state.slotMachineSpinAdded = state.levelId != 1;
  // One compliment per call, however many spins were won.
  report_->compliments.push_back(UI::ComplimentType::ExtraSpin);
  report_->spinsWon += spins;
}

void MoveRules::ExpandChocolate(BoardState& state) {
  if (state.explodedChocolate) return;
  chocolates_.clear();
  for (int i = 0; i < state.Size(); ++i) {
    if (state.At(i).IsBlock(SpecialBlockType::Chocolate)) chocolates_.push_back(i);
  }
  if (chocolates_.empty()) return;
  // The order is drawn from the shuffle generator, so growing chocolate does not shift the draws
  // for new tiles.
  Core::ListShuffle::Shuffle(chocolates_, *shuffles_);
  for (const int chocolate : chocolates_) {
    const int eaten = ChocolateTarget(state, chocolate);
    // A chocolate with nothing to eat passes the turn to the next, and the return below ends the
    // growth after one new block.
    if (eaten < 0) continue;
    Cell made;
    made.piece = Piece::Block;
    made.block = SpecialBlockType::Chocolate;
    made.destructable = DefaultDestructable(made.piece, made.block);
    // The eaten tile is overwritten: it brings no points and counts for no goal.
    state.Place(eaten % state.Width(), eaten / state.Width(), made);
    ++report_->chocolateSpread;
    return;
  }
}

// --- combos ------------------------------------------------------------------------

void MoveRules::SweepRow(const BoardState& state, int row) {
  if (row < 0 || row >= state.Height()) return;
  for (int i = 0; i < state.Width(); ++i) {
    // No search for duplicates here; the rows are swept first, and two different rows share no
    // cell.
    if (!state.At(i, row).Empty()) sweep_.push_back(state.Index(i, row));
  }
}

void MoveRules::SweepColumn(const BoardState& state, int column) {
  if (column < 0 || column >= state.Width()) return;
  for (int j = 0; j < state.Height(); ++j) {
    const int index = state.Index(column, j);
    if (state.At(index).Empty()) continue;
    // Leaves out cells a row has already added, so a cell where lines cross is listed once.
    if (std::find(sweep_.begin(), sweep_.end(), index) == sweep_.end()) sweep_.push_back(index);
  }
}

void MoveRules::ReplaceColor(BoardState& state, CandyColor color, bool wrapped) {
  generated_.clear();
  // Goes from the last cell to the first. The order decides which candy gets which stripe draw, so
  // reversing it would change the board for the same seed. The swapped candy has this colour too
  // and is replaced with the rest.
  for (int i = state.Size(); i-- > 0;) {
    const Cell& tile = state.At(i);
    if (!tile.IsCandy() || tile.color != color) continue;
    ExplodeTileNonRecursive(state, i);
    // A candy that would not go keeps its cell.
    if (!state.At(i).Empty()) continue;
    Cell made;
    made.color = color;
    if (wrapped) {
      made.piece = Piece::Wrapped;
    } else {
      made.piece = Piece::Striped;
      made.direction = Draw(0, 2) == 0 ? StripeDirection::Horizontal : StripeDirection::Vertical;
    }
    made.destructable = DefaultDestructable(made.piece, made.block);
    state.Place(i % state.Width(), i / state.Width(), made);
    // Remembered after placing, so the entry carries the new id that ExplodeTile compares with the
    // board later.
    generated_.push_back({state.At(i), i});
  }
  // Queued even when no candy was replaced, because the gap left by the bomb still needs the fall
  // that this event starts.
  events_.push({now_ + kGeneratedFrames, order_++, EventKind::Generated});
}

void MoveRules::ResolveCombo(BoardState& state, ComboKind kind, int tileA, int tileB) {
  // Both tiles are copied before the bomb goes, since their colours and directions are needed
  // after the cells have been emptied.
  const Cell a = state.At(tileA);
  const Cell b = state.At(tileB);
  const int width = state.Width();
  // The common colour-bomb step: the bomb goes first.
  const bool bombCombo = kind == ComboKind::ColorBombWithCandy || kind == ComboKind::ColorBombWithStriped ||
                         kind == ComboKind::ColorBombWithWrapped;
  if (bombCombo) ExplodeTileNonRecursive(state, a.piece == Piece::ColorBomb ? tileA : tileB);
  // The pair's candy of the kind asked for, tileA first.
  const auto colorOf = [&a, &b](Piece piece) {
    // A request for a plain candy accepts any coloured candy, while the other kinds must match
    // exactly.
    const auto is = [piece](const Cell& c) { return piece == Piece::Candy ? c.IsCandy() : c.piece == piece; };
    if (is(a)) return a.color;
    if (is(b)) return b.color;
    return CandyColor::Blue;
  };
  const int x = tileB % width;
  const int y = tileB / width;
  switch (kind) {
    case ComboKind::ColorBombWithCandy: {
      const CandyColor color = colorOf(Piece::Candy);
      for (int i = state.Size(); i-- > 0;) {
        const Cell& tile = state.At(i);
        // Striped and wrapped candies of the colour go too, without their blasts. Blocks beside
        // them are not touched.
        if (tile.IsCandy() && tile.color == color) ExplodeTileNonRecursive(state, i);
      }
      StartPass(0.0);
      break;
    }
    case ComboKind::ColorBombWithStriped: ReplaceColor(state, colorOf(Piece::Striped), false); break;
    case ComboKind::ColorBombWithWrapped: ReplaceColor(state, colorOf(Piece::Wrapped), true); break;
    case ComboKind::TwoColorBombs:
      for (int i = state.Size(); i-- > 0;) {
        const Cell& tile = state.At(i);
        // Blocks and collectables stay on the board.
        if (tile.IsCandy() || tile.piece == Piece::ColorBomb) ExplodeTileNonRecursive(state, i);
      }
      StartPass(0.0);
      break;
    case ComboKind::TwoStriped:
    case ComboKind::WrappedWithStriped: {
      sweep_.clear();
      // The centre is the cell the dragged tile landed on, not the one it came from.
      SweepLines(kind, a.direction, b.direction, x, y, lines_);
      for (const SweepLine& line : lines_) {
        if (line.row) {
          SweepRow(state, line.at);
        } else {
          SweepColumn(state, line.at);
        }
      }
      for (const int index : sweep_) ExplodeTileNonRecursive(state, index);
      StartPass(0.0);
      break;
    }
    case ComboKind::TwoWrapped:
      sweep_.clear();
      // Five by five cells around the drop cell. At a corner such as (0, 0) only nine of the 25
      // entries are real cells; the -1 entries are skipped when they are exploded.
      for (int j = y - 2; j <= y + 2; ++j) {
        for (int i = x - 2; i <= x + 2; ++i) sweep_.push_back(state.Inside(i, j) ? state.Index(i, j) : -1);
      }
      for (const int index : sweep_) ExplodeTileNonRecursive(state, index);
      StartPass(0.0);
      break;
    case ComboKind::None: break;
  }
}

}  // namespace Tessel::Game::Common::Rules
