// The simulator's player: looks at a still board and picks one swap, greedily.
//
// Every swap the board would accept is valued by what it clears at once: the
// tiles of its lines, a special candy it makes (four in a row, crossing lines,
// five), special candies it sets off, and more for what the level's goals still
// need (candies of a goal colour, layers, blocks beside the lines, room for a
// collectable to fall). Swaps of two special candies, or of a colour bomb with
// a candy, are valued by their combo. A little noise from the play's own
// generator breaks ties and keeps plays apart. It never looks past the first
// cascade, never uses boosters.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/random.h"

namespace Tessel::Game::Common {
class GameBoard;
}  // namespace Tessel::Game::Common

namespace tessel_sim {

struct Move {
  int from = -1;  // cell index of the tile the finger drags
  int to = -1;    // the neighbouring cell it is dragged onto
  double value = 0.0;
  bool combo = false;
};

class Player {
 public:
  Player(std::uint64_t seed, double noise) : rng_(seed), noise_(noise) {}

  // The best move on the board as it stands; false when it offers none.
  bool Choose(const Tessel::Game::Common::GameBoard& board, Move& out);

 private:
  enum class Kind : std::int8_t { Empty, Candy, Striped, Wrapped, Bomb, Block, Unbreakable, Collectable };
  struct Cell {
    std::int8_t color = -1;  // CandyColor of a candy (striped and wrapped too), else -1
    Kind kind = Kind::Empty;
    std::int8_t element = 0;    // ElementType of the cell's layer
    std::int8_t blockType = 0;  // SpecialBlockType of a block
    bool pressable = false;     // the finger may take it (no ice, no block)
  };

  void Snapshot(const Tessel::Game::Common::GameBoard& board);
  [[nodiscard]] double LineValue(int a, int b);
  [[nodiscard]] double ComboValue(int a, int b) const;
  [[nodiscard]] double ClearedCellValue(int index) const;
  [[nodiscard]] static bool IsCombo(Kind a, Kind b);

  engine::Rng rng_;
  double noise_;
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
  std::vector<char> cleared_;
  std::vector<char> blockSeen_;
  std::vector<int> clearedList_;
  std::vector<std::size_t> seenBlocks_;
  // What the goals still need: by candy colour, element, block type; collectables.
  int needColor_[6] = {};
  int needElement_[5] = {};
  int needBlock_[3] = {};
  bool needCollectables_ = false;
  bool needChocolateGone_ = false;
  std::vector<char> collectableAbove_;  // per cell: a collectable stands higher in its column
};

}  // namespace tessel_sim
