#include "game/board/board_rules.h"

#include <algorithm>

namespace Tessel::Game::Common::Rules {
namespace {

const HorizontalMatchDetector kHorizontal;
const VerticalMatchDetector kVertical;
const TshapedMatchDetector kTShaped;
const LshapedMatchDetector kLShaped;

// Exchanges the colours of (x, y) and (x2, y2), asks for a line through either,
// and exchanges them back.
bool ExchangeMakesLine(ColorGrid& grid, int x, int y, int x2, int y2) {
  const int a = grid.Index(x, y);
  const int b = grid.Index(x2, y2);
  grid.Exchange(a, b);
  const bool line = grid.RunLength(x, y, 1, 0) >= 3 || grid.RunLength(x, y, 0, 1) >= 3 ||
                    grid.RunLength(x2, y2, 1, 0) >= 3 || grid.RunLength(x2, y2, 0, 1) >= 3;
  grid.Exchange(a, b);
  return line;
}

void AppendAll(std::vector<const Match*>& out, const MatchList& matches) {
  for (const Match& match : matches) out.push_back(&match);
}

// Appends the matches of `lines` that share no cell with any of `shapes`.
void AppendDisjoint(std::vector<const Match*>& out, const MatchList& shapes, const MatchList& lines) {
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
  std::vector<const Match*>& matches = set.merged;
  matches.clear();
  if (!set.t.Empty() || !set.l.Empty()) {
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
  if (width <= 0 || a < 0 || b < 0 || a >= grid.Size() || b >= grid.Size()) return false;
  return ExchangeMakesLine(grid, a % width, a / width, b % width, b / width);
}

void FindPossibleSwaps(ColorGrid& grid, std::vector<CellSwap>& out) {
  out.clear();
  const int width = grid.Width();
  const int height = grid.Height();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!grid.HasTile(x, y)) continue;
      const int a = grid.Index(x, y);
      if (x < width - 1 && grid.HasTile(x + 1, y) && ExchangeMakesLine(grid, x, y, x + 1, y)) {
        out.push_back({a, a + 1});
      }
      if (y < height - 1 && grid.HasTile(x, y + 1) && ExchangeMakesLine(grid, x, y, x, y + 1)) {
        out.push_back({a, a + width});
      }
    }
  }
}

void FillGrid::Reset(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  fill_.assign(static_cast<std::size_t>(width_ * height_), Fill::Empty);
  hole_.assign(static_cast<std::size_t>(width_ * height_), false);
}

void FillGrid::Set(int x, int y, Fill fill, bool hole) {
  if (!Inside(x, y)) return;
  fill_[static_cast<std::size_t>(Index(x, y))] = fill;
  hole_[static_cast<std::size_t>(Index(x, y))] = hole;
}

void FillGrid::Move(int from, int to) {
  const int cells = width_ * height_;
  if (from < 0 || to < 0 || from >= cells || to >= cells) return;
  fill_[static_cast<std::size_t>(to)] = fill_[static_cast<std::size_t>(from)];
  fill_[static_cast<std::size_t>(from)] = Fill::Empty;
}

void PlanFalls(FillGrid& grid, std::vector<Fall>& out) {
  out.clear();
  const int width = grid.Width();
  const int height = grid.Height();
  for (int x = 0; x < width; ++x) {
    for (int y = height - 1; y >= 0; --y) {
      if (grid.At(x, y) != FillGrid::Fill::Tile) continue;
      int target = -1;
      for (int row = y + 1; row < height; ++row) {
        if (grid.At(x, row) == FillGrid::Fill::Block) break;
        if (grid.IsFree(x, row)) target = row;
      }
      if (target < 0) continue;
      const Fall fall{grid.Index(x, y), grid.Index(x, target)};
      grid.Move(fall.from, fall.to);
      out.push_back(fall);
    }
  }
}

void PlanRefills(const FillGrid& grid, std::vector<int>& out) {
  out.clear();
  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) {
      if (grid.At(x, y) == FillGrid::Fill::Block) break;
      if (grid.IsFree(x, y)) out.push_back(grid.Index(x, y));
    }
  }
}

SpecialCandyKind SpecialCandyFor(const Match& match, bool verticalSwap) {
  const std::size_t size = match.Size();
  if (size < 4) return SpecialCandyKind::None;
  const bool line = match.type == MatchType::Horizontal || match.type == MatchType::Vertical;
  if (size >= 5) return line ? SpecialCandyKind::ColorBomb : SpecialCandyKind::Wrapped;
  return verticalSwap ? SpecialCandyKind::StripedVertical : SpecialCandyKind::StripedHorizontal;
}

}  // namespace Tessel::Game::Common::Rules
