#include "game/board/color_grid.h"
#include "game/board/game_board.h"
#include "game/board/match.h"

namespace Tessel::Game::Common {
namespace {

struct Cell {
  int dx;
  int dy;
};

// A shape: the cells that must share the anchor's colour, in adding order, then
// the arms grown from a start cell in a direction while the colour holds.
struct Pattern {
  Cell cells[4];
  int armCount;
  struct Arm {
    Cell start;
    Cell step;
  } arms[3];
};

constexpr Cell kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};

constexpr Pattern kTPatterns[] = {
    // A: bar down column x, stem to the right.
    {{{1, 0}, {2, 0}, {0, -1}, {0, 1}}, 3, {{{3, 0}, kRight}, {{0, -2}, kUp}, {{0, 2}, kDown}}},
    // B: bar down column x + 2, stem to the left.
    {{{1, 0}, {2, 0}, {2, -1}, {2, 1}}, 3, {{{-1, 0}, kLeft}, {{2, -2}, kUp}, {{2, 2}, kDown}}},
    // C: bar along row y, stem upwards.
    {{{-1, 0}, {1, 0}, {0, -1}, {0, -2}}, 3, {{{-2, 0}, kLeft}, {{2, 0}, kRight}, {{0, -3}, kUp}}},
    // D: bar along row y, stem downwards.
    {{{-1, 0}, {1, 0}, {0, 1}, {0, 2}}, 3, {{{-2, 0}, kLeft}, {{2, 0}, kRight}, {{0, 3}, kDown}}},
};

constexpr Pattern kLPatterns[] = {
    // 1: right and down.
    {{{1, 0}, {2, 0}, {0, 1}, {0, 2}}, 2, {{{3, 0}, kRight}, {{0, 3}, kDown}, {}}},
    // 2: right and up.
    {{{1, 0}, {2, 0}, {0, -1}, {0, -2}}, 2, {{{3, 0}, kRight}, {{0, -3}, kUp}, {}}},
    // 3: left and down.
    {{{-1, 0}, {-2, 0}, {0, 1}, {0, 2}}, 2, {{{-3, 0}, kLeft}, {{0, 3}, kDown}, {}}},
    // 4: left and up.
    {{{-1, 0}, {-2, 0}, {0, -1}, {0, -2}}, 2, {{{-3, 0}, kLeft}, {{0, -3}, kUp}, {}}},
};

template <std::size_t N>
void DetectShapes(const ColorGrid& grid, const Pattern (&patterns)[N], MatchType type, MatchList& result) {
  result.Clear();
  const int width = grid.Width();
  const int height = grid.Height();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width - 2; ++x) {
      const std::int8_t color = grid.At(x, y);
      if (color < 0) continue;
      for (const Pattern& p : patterns) {
        bool all = true;
        for (const Cell& c : p.cells) all = all && grid.Same(x + c.dx, y + c.dy, color);
        if (!all) continue;
        Match& match = result.Add(type);
        match.AddCell(grid.Index(x, y));
        for (const Cell& c : p.cells) match.AddCell(grid.Index(x + c.dx, y + c.dy));
        for (int a = 0; a < p.armCount; ++a) {
          int cx = x + p.arms[a].start.dx;
          int cy = y + p.arms[a].start.dy;
          while (grid.Same(cx, cy, color)) {
            match.AddCell(grid.Index(cx, cy));
            cx += p.arms[a].step.dx;
            cy += p.arms[a].step.dy;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// Each maximal run of three or more in a line becomes one match: rows from the
// top scanned left to right, or columns from the left scanned top to bottom.
void DetectLines(const ColorGrid& grid, bool horizontal, MatchList& result) {
  result.Clear();
  const int lines = horizontal ? grid.Height() : grid.Width();
  const int length = horizontal ? grid.Width() : grid.Height();
  auto cell = [horizontal](int line, int i) { return horizontal ? std::pair{i, line} : std::pair{line, i}; };
  for (int line = 0; line < lines; ++line) {
    int i = 0;
    while (i < length - 2) {
      const auto [x, y] = cell(line, i);
      const std::int8_t color = grid.At(x, y);
      const auto [x1, y1] = cell(line, i + 1);
      const auto [x2, y2] = cell(line, i + 2);
      if (color < 0 || !grid.Same(x1, y1, color) || !grid.Same(x2, y2, color)) {
        ++i;
        continue;
      }
      Match& match = result.Add(horizontal ? MatchType::Horizontal : MatchType::Vertical);
      int next = i;
      for (; next < length; ++next) {
        const auto [cx, cy] = cell(line, next);
        if (!grid.Same(cx, cy, color)) break;
        match.AddCell(grid.Index(cx, cy));
      }
      i = next;
    }
  }
}

}  // namespace

std::vector<Match> MatchDetector::DetectMatches(const GameBoard& board) const {
  const ColorGrid grid(board);
  MatchList list;
  DetectMatches(grid, list);
  std::vector<Match> matches(list.begin(), list.end());
  for (Match& match : matches) board.FillTiles(match);
  return matches;
}

void HorizontalMatchDetector::DetectMatches(const ColorGrid& grid, MatchList& out) const {
  DetectLines(grid, true, out);
}

void VerticalMatchDetector::DetectMatches(const ColorGrid& grid, MatchList& out) const {
  DetectLines(grid, false, out);
}

void TshapedMatchDetector::DetectMatches(const ColorGrid& grid, MatchList& out) const {
  DetectShapes(grid, kTPatterns, MatchType::TShaped, out);
}

void LshapedMatchDetector::DetectMatches(const ColorGrid& grid, MatchList& out) const {
  DetectShapes(grid, kLPatterns, MatchType::LShaped, out);
}

}  // namespace Tessel::Game::Common
