// The move rules against the board: random legal moves on every shipped level,
// each played twice from the same state and the same generators, once by the
// pointer on the board and once by Rules::MoveRules on the board's snapshot. The
// still board, its layers, score, goals and the move's praise and spins must be
// the same. A failure names the seed, the level and the move, so it replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/list_shuffle.h"
#include "game/board/move_rules.h"
#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

using Tessel::Core::ListShuffle;
namespace Rules = Tessel::Game::Common::Rules;

// Random moves are resolved by two implementations and the results compared as text. For each move
// the still board is snapshotted and its random generators copied, the rules play the move on
// those copies, and then the pointer drags the same pair on the real board, which runs until it
// rests and is snapshotted again. The rules have to go first, because the drag advances the shared
// generators. One test walks the shipped levels by region, the other random 7 by 7 grids that
// favour combos, and both take their moves from LegalSwaps.
constexpr int kMovesPerLevel = 12;
// DIFFSEED is read as a decimal number, and text that doesn't start with one gives 0. The region
// test adds its region number, and its messages print the sum: a failure in region 3 that says
// 20261228 is replayed with DIFFSEED=20261225.
const std::uint64_t kSeed = std::getenv("DIFFSEED") ? std::strtoull(std::getenv("DIFFSEED"), nullptr, 10) : 20261225;
constexpr double kSettleSeconds = 60.0;

// What the two must agree on, as text, so that a difference reads at once.
std::string Describe(const Rules::BoardState& s) {
  std::ostringstream out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const Rules::Cell& c = s.At(x, y);
      out << (x > 0 ? " " : "") << static_cast<int>(c.piece);
      // Colour, direction, block and collectable kind are written just for the pieces they belong
      // to, so a leftover value in a field the piece doesn't use can't count as a difference.
      if (c.IsCandy()) out << "c" << static_cast<int>(c.color);
      if (c.piece == Rules::Piece::Striped) out << "d" << static_cast<int>(c.direction);
      if (c.piece == Rules::Piece::Block) out << "b" << static_cast<int>(c.block);
      if (c.piece == Rules::Piece::Collectable) out << "k" << static_cast<int>(c.collectable);
      out << "e" << static_cast<int>(s.ElementAt(s.Index(x, y)));
    }
    out << "\n";
  }
  const GameState& g = s.gameState;
  out << "score " << g.score << (g.destroyedAllChocolates ? " all chocolate gone" : "") << "\ncandies";
  for (const auto& [k, v] : g.collectedCandies) out << " " << v;
  out << "\nelements";
  for (const auto& [k, v] : g.collectedElements) out << " " << v;
  out << "\nblocks";
  for (const auto& [k, v] : g.collectedSpecialBlocks) out << " " << v;
  out << "\ncollectables";
  for (const auto& [k, v] : g.collectedCollectables) out << " " << v;
  out << "\nstill to come";
  for (const CollectableType c : s.eligibleCollectables) out << " " << static_cast<int>(c);
  out << "\ncascades " << s.consecutiveCascades << (s.explodedChocolate ? " chocolate went" : "") << "\n";
  return out.str();
}

// The parameter is a region of shipped levels. The combo test derives from this class and runs
// without a parameter, so nothing shared here may call GetParam.
class RulesDifferentialTest : public PlayTest, public ::testing::WithParamInterface<int> {
 protected:
  // The line swaps a player can press, and the combos.
  std::vector<GameBoard::Swap> LegalSwaps() {
    GameBoard& b = board();
    std::vector<GameBoard::Swap> legal = PressableLineSwaps();
    // Two special candies side by side (or a colour bomb beside a candy) swap as a
    // combo whether or not they make a line.
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        // Looking only right and down meets each neighbouring pair once: (2,3) pairs with (3,3)
        // and (2,4), while (1,3) has already paired with it. The last column and row ask for a
        // cell past the edge, so GetTile has to answer null there.
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
          const engine::SceneObject* one = b.GetTile(x, y);
          const engine::SceneObject* two = b.GetTile(nx, ny);
          // An empty cell or ice on either side rules the pair out, and the null check must come
          // before CellOf is given the tiles.
          if (one == nullptr || two == nullptr || b.ElementAt(x, y) == ElementType::Ice ||
              b.ElementAt(nx, ny) == ElementType::Ice) {
            continue;
          }
          const GameBoard::Swap swap(one->Handle(), two->Handle());
          // A special pair that also makes a line is in the list already; adding it again would
          // double its chance in the random pick.
          if (Rules::ComboFor(GameBoard::CellOf(one).piece, GameBoard::CellOf(two).piece) != Rules::ComboKind::None &&
              std::find(legal.begin(), legal.end(), swap) == legal.end()) {
            legal.push_back(swap);
          }
        }
      }
    }
    return legal;
  }
};

INSTANTIATE_TEST_SUITE_P(Region, RulesDifferentialTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_P(RulesDifferentialTest, TheRulesResolveEveryMoveAsTheBoardDoes) {
  const std::vector<int> levels = LevelsOfRegion(GetParam());
  if (levels.empty()) GTEST_SKIP() << "no shipped level in region " << GetParam();
  // Three generators start from this one seed: rng picks the moves, the other two feed the game.
  // Leaving one unseeded would make a failure impossible to replay.
  const std::uint64_t seed = kSeed + static_cast<std::uint64_t>(GetParam());
  std::mt19937_64 rng(seed);
  engine::Random::Seed(seed);
  ListShuffle::Seed(seed);
  Rules::MoveRules rules(board().gameConfig.get());
  Rules::BoardState expected;
  Rules::BoardState actual;
  Rules::MoveReport report;
  int compared = 0;
  int combos = 0;
  for (const int n : levels) {
    BuildShippedLevel(n);
    ASSERT_TRUE(Settle());
    for (int move = 0; move < kMovesPerLevel; ++move) {
      const std::string at =
          "seed " + std::to_string(seed) + ", level " + std::to_string(n) + ", move " + std::to_string(move);
      std::vector<GameBoard::Swap> swaps = LegalSwaps();
      // Running out of moves ends the level without failing it. The limit counts only on levels
      // limited by moves.
      if (swaps.empty() || (board().level->limitType == LimitType::Moves && board().currentLimit <= 0)) break;
      // Combos are rare among random swaps: take one half of the time there is one.
      std::vector<GameBoard::Swap> comboSwaps;
      for (const GameBoard::Swap& each : swaps) {
        if (Rules::ComboFor(GameBoard::CellOf(each.tileA.Get()).piece, GameBoard::CellOf(each.tileB.Get()).piece) !=
            Rules::ComboKind::None) {
          comboSwaps.push_back(each);
        }
      }
      // With no combo on the board the test short-circuits and draws nothing from rng. The other
      // branch picks from all swaps, combos included.
      const bool takeCombo = !comboSwaps.empty() && (rng() & 2U) != 0;
      const GameBoard::Swap swap = takeCombo ? comboSwaps[rng() % comboSwaps.size()] : swaps[rng() % swaps.size()];
      // The direction of the drag is random too, so both orders of a pair get played.
      const bool fromA = (rng() & 1U) != 0;
      const engine::SceneObject* from = (fromA ? swap.tileA : swap.tileB).Get();
      const engine::SceneObject* to = (fromA ? swap.tileB : swap.tileA).Get();
      const int dragged = board().IndexOfTile(from);
      const int other = board().IndexOfTile(to);
      combos += Rules::ComboFor(GameBoard::CellOf(to).piece, GameBoard::CellOf(from).piece) != Rules::ComboKind::None;

      // The rules play the move first, on copies of the generators the board
      // is about to draw from.
      board().Snapshot(expected);
      // PlayMove turns expected into the state after the move, so the state before it is kept here
      // for the failure message.
      Rules::BoardState before = expected;
      // These are copies, so the rules' draws leave the board's own generators where they were and
      // the drag meets the same numbers. They are taken afresh each move because the board has
      // drawn since the last one.
      engine::Rng draws = engine::Random::Global();
      engine::Rng shuffles = ListShuffle::SharedGenerator();
      rules.SetGenerators(draws, shuffles);
      ASSERT_TRUE(rules.PlayMove(expected, dragged, other, report)) << at << ": the rules refused a legal swap";

      const std::string spinKey = PrefKeys::LevelSpinBooster(n);
      // Spins and compliments add up over the moves, so both are noted before the drag and only
      // the growth is compared: 4 spins before and 6 after must match a report of 2.
      const int spinsBefore = engine::Prefs::GetInt(spinKey);
      const std::size_t complimentsBefore = side->compliments.size();
      // Worked out before the drag, while both tiles still are what the player swapped.
      const bool bombWithSpecial = (from->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(to)) ||
                                   (to->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(from));
      // A cell index is row times width plus column: at width 9, index 20 is column 2, row 2.
      Drag(dragged % board().Width(), dragged / board().Width(), other % board().Width(), other / board().Width());
      ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest";
      // After this swap the generated candies wait 1.5 s while the board already counts as
      // settled. Running 2 s gets past that wait, and the second Settle sees out what they set
      // off.
      if (bombWithSpecial) {
        scene.headless.RunFor(2.0);
        ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest";
      }

      board().Snapshot(actual);
      ASSERT_EQ(Describe(expected), Describe(actual))
          << at << ", dragging " << dragged << " onto " << other << "; before the move:\n"
          << Describe(before);
      // The new compliments are the tail of the list: with 3 before and 5 after, entries 3 and 4
      // belong to this move.
      const std::vector<Tessel::Game::UI::ComplimentType> praised(
          side->compliments.begin() + static_cast<std::ptrdiff_t>(complimentsBefore), side->compliments.end());
      ASSERT_EQ(report.compliments, praised) << at;
      ASSERT_EQ(report.spinsWon, engine::Prefs::GetInt(spinKey) - spinsBefore) << at;
      ++compared;
    }
  }
  RecordProperty("moves", compared);
  RecordProperty("combos", combos);
  std::printf("rules against the board: %d moves alike, %d of them combos\n", compared, combos);
  // Levels can end before their first move, so this keeps a run that compared nothing from
  // passing.
  EXPECT_GT(compared, 0);
}

// Boards thick with special candies, blocks and layers, where combos come at
// nearly every move: each move swaps a combo pair when there is one.
class RulesComboDifferentialTest : public RulesDifferentialTest {};

std::string RandomGrid(std::mt19937_64& rng, int size) {
  static const char* kPlain[] = {"r", "g", "b", "y", "o", "p"};
  static const char* kSpecial[] = {"r-", "g|", "b+", "y-", "o|", "p+", "*"};
  static const char* kBlock[] = {"M", "C", "U"};
  static const char* kLayer[] = {"", "", "", "", "", "", ":h", ":i", ":s", ":S"};
  std::string grid;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const unsigned roll = rng() % 100;
      // Rolls 0 to 69 give a plain candy, 70 to 91 a special one and 92 to 99 a block.
      std::string token = roll < 70 ? kPlain[rng() % 6] : roll < 92 ? kSpecial[rng() % 7] : kBlock[rng() % 3];
      // Layers go on one-character tokens that aren't capitals: plain candies and the colour bomb.
      // Striped and wrapped tokens have two characters and blocks are capitals, so they stay bare.
      // Six of the ten entries are empty, which leaves four in ten of those candies covered.
      if (token.size() == 1 && std::isupper(static_cast<unsigned char>(token[0])) == 0) token += kLayer[rng() % 10];
      grid += (x > 0 ? " " : "") + token;
    }
    grid += "\n";
  }
  return grid;
}

TEST_F(RulesComboDifferentialTest, CombosLayersAndBlocksResolveAsOnTheBoard) {
  const std::uint64_t seed = kSeed;
  std::mt19937_64 rng(seed);
  engine::Random::Seed(seed);
  ListShuffle::Seed(seed);
  Rules::MoveRules rules(board().gameConfig.get());
  Rules::BoardState expected;
  Rules::BoardState actual;
  Rules::MoveReport report;
  int combos = 0;
  for (int round = 0; round < 60; ++round) {
    const std::string grid = RandomGrid(rng, 7);
    Build(grid);
    for (int move = 0; move < 3; ++move) {
      // The message carries the starting grid, which is the board of move 0; later moves start
      // from what the earlier ones left.
      const std::string at = "seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", move " +
                             std::to_string(move) + ", board\n" + grid;
      const std::vector<GameBoard::Swap> swaps = LegalSwaps();
      std::vector<GameBoard::Swap> comboSwaps;
      for (const GameBoard::Swap& each : swaps) {
        if (Rules::ComboFor(GameBoard::CellOf(each.tileA.Get()).piece, GameBoard::CellOf(each.tileB.Get()).piece) !=
            Rules::ComboKind::None) {
          comboSwaps.push_back(each);
        }
      }
      // The pool is empty only when there is no legal swap at all, and then the round ends early.
      const std::vector<GameBoard::Swap>& pool = comboSwaps.empty() ? swaps : comboSwaps;
      if (pool.empty()) break;
      const GameBoard::Swap& swap = pool[rng() % pool.size()];
      const bool fromA = (rng() & 1U) != 0;
      const engine::SceneObject* from = (fromA ? swap.tileA : swap.tileB).Get();
      const engine::SceneObject* to = (fromA ? swap.tileB : swap.tileA).Get();
      const int dragged = board().IndexOfTile(from);
      const int other = board().IndexOfTile(to);
      combos += !comboSwaps.empty();

      // The order is the same as in the region test: snapshot, copy the generators, play the
      // rules, and only then drag.
      board().Snapshot(expected);
      const Rules::BoardState before = expected;
      engine::Rng draws = engine::Random::Global();
      engine::Rng shuffles = ListShuffle::SharedGenerator();
      rules.SetGenerators(draws, shuffles);
      ASSERT_TRUE(rules.PlayMove(expected, dragged, other, report)) << at << ": the rules refused a legal swap";
      const std::size_t complimentsBefore = side->compliments.size();
      Drag(dragged % board().Width(), dragged / board().Width(), other % board().Width(), other / board().Width());
      ASSERT_TRUE(Settle(kSettleSeconds)) << at;
      // Here the extra wait follows every move, whether or not a colour bomb met a special candy.
      scene.headless.RunFor(2.0);
      ASSERT_TRUE(Settle(kSettleSeconds)) << at;

      board().Snapshot(actual);
      ASSERT_EQ(Describe(expected), Describe(actual))
          << at << "dragging " << dragged << " onto " << other << "; before the move:\n"
          << Describe(before);
      const std::vector<Tessel::Game::UI::ComplimentType> praised(
          side->compliments.begin() + static_cast<std::ptrdiff_t>(complimentsBefore), side->compliments.end());
      ASSERT_EQ(report.compliments, praised) << at;
    }
  }
  RecordProperty("combos", combos);
  // Sixty rounds of three moves give at most 180, so more than a third of that must be combos or
  // the grids no longer test what they are meant to.
  EXPECT_GT(combos, 60);
}

}  // namespace
}  // namespace board_test
