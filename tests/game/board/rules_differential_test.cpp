// The move rules against the board: random legal moves on every shipped level,
// each played twice from the same state and the same generators, once by the
// pointer on the board and once by Rules::MoveRules on the board's snapshot. The
// still board, its layers, score, goals and the move's praise and spins must be
// the same. A failure names the seed, the level and the move, so it replays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/list_shuffle.h"
#include "game/board/move_rules.h"
#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

using Tessel::Core::FileUtils;
using Tessel::Core::ListShuffle;
namespace Rules = Tessel::Game::Common::Rules;

constexpr int kMovesPerLevel = 12;
const std::uint64_t kSeed = std::getenv("DIFFSEED") ? std::strtoull(std::getenv("DIFFSEED"), nullptr, 10) : 20261225;
constexpr double kSettleSeconds = 60.0;

std::vector<int> LevelsOfRegion(int region) {
  std::vector<int> out;
  for (int n = 1; FileUtils::FileExists(LevelPath(n)); ++n) {
    if ((n - 1) / 20 + 1 == region) out.push_back(n);
  }
  return out;
}

// What the two must agree on, as text, so that a difference reads at once.
std::string Describe(const Rules::BoardState& s) {
  std::ostringstream out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const Rules::Cell& c = s.At(x, y);
      out << (x > 0 ? " " : "") << static_cast<int>(c.piece);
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

class RulesDifferentialTest : public PlayTest, public ::testing::WithParamInterface<int> {
 protected:
  void Rebuild(int levelNumber) {
    scene.Build(std::make_shared<Level>(FileUtils::LoadJsonFile<Level>(LevelPath(levelNumber))));
    driver->board = scene.board;
  }

  std::vector<GameBoard::Swap> LegalSwaps() {
    GameBoard& b = board();
    std::vector<GameBoard::Swap> legal;
    for (const GameBoard::Swap& swap : b.DetectPossibleSwaps()) {
      bool ok = true;
      for (engine::ObjectHandle handle : {swap.tileA, swap.tileB}) {
        const engine::SceneObject* object = handle.Get();
        const int index = object != nullptr ? b.IndexOfTile(object) : -1;
        ok = ok && index >= 0 && object->GetComponent<SpecialBlock>() == nullptr &&
             b.ElementAt(index % b.Width(), index / b.Width()) != ElementType::Ice;
      }
      if (ok) legal.push_back(swap);
    }
    return legal;
  }
};

INSTANTIATE_TEST_SUITE_P(Region, RulesDifferentialTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_P(RulesDifferentialTest, TheRulesResolveEveryMoveAsTheBoardDoes) {
  const std::vector<int> levels = LevelsOfRegion(GetParam());
  if (levels.empty()) GTEST_SKIP() << "no shipped level in region " << GetParam();
  const std::uint64_t seed = kSeed + static_cast<std::uint64_t>(GetParam());
  std::mt19937_64 rng(seed);
  engine::Random::Seed(seed);
  ListShuffle::Seed(seed);
  Rules::MoveRules rules(board().gameConfig.get());
  Rules::BoardState expected;
  Rules::BoardState actual;
  Rules::MoveReport report;
  int compared = 0;
  for (const int n : levels) {
    Rebuild(n);
    ASSERT_TRUE(Settle());
    for (int move = 0; move < kMovesPerLevel; ++move) {
      const std::string at =
          "seed " + std::to_string(seed) + ", level " + std::to_string(n) + ", move " + std::to_string(move);
      std::vector<GameBoard::Swap> swaps = LegalSwaps();
      if (swaps.empty() || (board().level->limitType == LimitType::Moves && board().currentLimit <= 0)) break;
      const GameBoard::Swap& swap = swaps[rng() % swaps.size()];
      const bool fromA = (rng() & 1U) != 0;
      const engine::SceneObject* from = (fromA ? swap.tileA : swap.tileB).Get();
      const engine::SceneObject* to = (fromA ? swap.tileB : swap.tileA).Get();
      const int dragged = board().IndexOfTile(from);
      const int other = board().IndexOfTile(to);

      // The rules play the move first, on copies of the generators the board
      // is about to draw from.
      board().Snapshot(expected);
      Rules::BoardState before = expected;
      engine::Rng draws = engine::Random::Global();
      engine::Rng shuffles = ListShuffle::SharedGenerator();
      rules.SetGenerators(draws, shuffles);
      ASSERT_TRUE(rules.PlayMove(expected, dragged, other, report)) << at << ": the rules refused a legal swap";

      const std::string spinKey = PrefKeys::LevelSpinBooster(n);
      const int spinsBefore = engine::Prefs::GetInt(spinKey);
      const std::size_t complimentsBefore = side->compliments.size();
      const bool bombWithSpecial = (from->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(to)) ||
                                   (to->GetComponent<ColorBomb>() != nullptr && GameBoard::IsSpecialCandy(from));
      Drag(dragged % board().Width(), dragged / board().Width(), other % board().Width(), other / board().Width());
      ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest";
      if (bombWithSpecial) {
        scene.headless.RunFor(2.0);
        ASSERT_TRUE(Settle(kSettleSeconds)) << at << ": the board never came to rest";
      }

      board().Snapshot(actual);
      ASSERT_EQ(Describe(expected), Describe(actual))
          << at << ", dragging " << dragged << " onto " << other << "; before the move:\n"
          << Describe(before);
      const std::vector<Tessel::Game::UI::ComplimentType> praised(
          side->compliments.begin() + static_cast<std::ptrdiff_t>(complimentsBefore), side->compliments.end());
      ASSERT_EQ(report.compliments, praised) << at;
      ASSERT_EQ(report.spinsWon, engine::Prefs::GetInt(spinKey) - spinsBefore) << at;
      ++compared;
    }
  }
  RecordProperty("moves", compared);
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace board_test
