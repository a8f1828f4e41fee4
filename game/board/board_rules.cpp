/*
 * Decides matches, possible swaps and special candies from a colour grid alone. FindMatches runs
 * four detectors into the caller's MatchSet, then MergeMatches picks the ones to resolve. Swap
 * search works by trial: exchange two cells, look for a run through either, exchange back.
 */
#include "game/board/board_rules.h"

#include <algorithm>

namespace Tessel::Game::Common::Rules {
namespace {

const HorizontalMatchDetector kHorizontal;
const VerticalMatchDetector kVertical;
const TshapedMatchDetector kTShaped;
const LshapedMatchDetector kLShaped;

void AppendAll(std::vector<const Match*>& out, const MatchList& matches) {
  for (const Match& match : matches) out.push_back(&match);
}

// Appends the matches of `lines` that share no cell with any of `shapes`.
void AppendDisjoint(std::vector<const Match*>& out, const MatchList& shapes, const MatchList& lines) {
  // Lines are compared with the shapes only, not with each other, so beside a T a horizontal and a
  // vertical line that cross can both be kept.
  for (const Match& line : lines) {
    const bool overlaps =
        std::any_of(shapes.begin(), shapes.end(), [&line](const Match& shape) { return SharesCell(shape, line); });
    if (!overlaps) out.push_back(&line);
  }
}

}  // namespace

bool SharesCell(const Match& a, const Match& b) {
  for (const int cell : a.cells) {
    if (std::find(b.cells.begin(), b.cells.end(), cell) != b.cells.end()) return true;
  }
  return false;
}

void MergeMatches(MatchSet& set) {
  // The merged pointers aim into the set's own lists, so they must not be used after those lists
  // are refilled.
  std::vector<const Match*>& matches = set.merged;
  matches.clear();
  if (!set.t.Empty() || !set.l.Empty()) {
    // One T anywhere on the grid drops every L, even one far from it; the lines of such an L can
    // still enter below.
    const MatchList& shapes = !set.t.Empty() ? set.t : set.l;
    AppendAll(matches, shapes);
    AppendDisjoint(matches, shapes, set.h);
    AppendDisjoint(matches, shapes, set.v);
  } else if (!set.h.Empty()) {
    AppendAll(matches, set.h);
    AppendDisjoint(matches, set.h, set.v);
  } else {
    AppendAll(matches, set.v);
  }
}

const std::vector<const Match*>& FindMatches(const ColorGrid& grid, MatchSet& out) {
  kTShaped.DetectMatches(grid, out.t);
  kLShaped.DetectMatches(grid, out.l);
  kHorizontal.DetectMatches(grid, out.h);
  kVertical.DetectMatches(grid, out.v);
  MergeMatches(out);
  return out.merged;
}

bool HasHorizontalLineAt(const ColorGrid& grid, int x, int y) { return grid.RunLength(x, y, 1, 0) >= 3; }

bool HasVerticalLineAt(const ColorGrid& grid, int x, int y) { return grid.RunLength(x, y, 0, 1) >= 3; }

bool HasLineAt(const ColorGrid& grid, int x, int y) {
  return HasHorizontalLineAt(grid, x, y) || HasVerticalLineAt(grid, x, y);
}

bool SwapMakesLine(ColorGrid& grid, int a, int b) {
  const int width = grid.Width();
  // Rejecting a zero width here also keeps the modulo and division below defined.
  if (width <= 0 || a < 0 || b < 0 || a >= grid.Size() || b >= grid.Size()) return false;
  grid.Exchange(a, b);
  // Either candy may complete a run, so both ends are tested. At width 9, index 12 is x 3, y 1.
  const bool line = HasLineAt(grid, a % width, a / width) || HasLineAt(grid, b % width, b / width);
  // Callers go on using the same grid, so the exchange is undone before returning.
  grid.Exchange(a, b);
  return line;
}

void FindPossibleSwaps(ColorGrid& grid, std::vector<CellSwap>& out) {
  out.clear();
  const int width = grid.Width();
  const int height = grid.Height();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!grid.HasTile(x, y)) continue;
      const int a = grid.Index(x, y);
      // Looking only right and down meets each pair once; the width check stops a + 1 from
      // wrapping into the next row.
      if (x < width - 1 && grid.HasTile(x + 1, y) && SwapMakesLine(grid, a, a + 1)) out.push_back({a, a + 1});
      if (y < height - 1 && grid.HasTile(x, y + 1) && SwapMakesLine(grid, a, a + width)) {
        out.push_back({a, a + width});
      }
    }
  }
}

SpecialCandyKind SpecialCandyFor(const Match& match, bool verticalSwap) {
  const std::size_t size = match.Size();
  if (size < 4) return SpecialCandyKind::None;
  const bool line = match.type == MatchType::Horizontal || match.type == MatchType::Vertical;
  if (size >= 5) return line ? SpecialCandyKind::ColorBomb : SpecialCandyKind::Wrapped;
  // The swap decides, not the run: four in a row completed by a vertical swap give
  // StripedVertical.
  return verticalSwap ? SpecialCandyKind::StripedVertical : SpecialCandyKind::StripedHorizontal;
}

}  // namespace Tessel::Game::Common::Rules
