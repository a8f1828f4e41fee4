// The line rules and the win draw: which rows count as equal, where a swipe
// would complete a line, which entry a draw selects, and that many seeded draws
// win in the configured shares.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/core/random.h"
#include "game/core/game_configuration.h"
#include "game/slotmachine/slot_configuration.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

std::vector<LevelTileRef> Tiles(std::string_view tokens) {
  std::vector<LevelTileRef> out;
  std::istringstream in{std::string(tokens)};
  std::string token;
  while (in >> token) out.push_back(token == "_" ? nullptr : TileOf(token));
  return out;
}

struct EqualCase {
  std::vector<LevelTileRef> tiles;
  bool equal;
  const char* what;
};

TEST(LineRules, WhatCountsAsOneKind) {
  const EqualCase cases[] = {
      {{}, true, "no tiles"},
      {Tiles("r"), true, "one tile"},
      {Tiles("r r r r"), true, "four red candies"},
      {Tiles("r r b r"), false, "one blue among red"},
      {Tiles("K K K"), true, "cherries"},
      {Tiles("K W"), false, "cherry and watermelon"},
      {Tiles("h h"), true, "honey layers"},
      {Tiles("h i"), false, "honey and ice"},
      {Tiles("L L"), true, "lollipops"},
      {Tiles("L B"), false, "lollipop and bomb"},
      {Tiles("M M"), true, "marshmallows"},
      {Tiles("r _"), false, "a missing tile"},
      {{Candy(CandyType::RedCandy), Special(SpecialCandyType::RedCandyHorizontalStriped)},
       false,
       "candy and striped candy of one colour"},
      // Special candies compare by their element layer only.
      {{Special(SpecialCandyType::RedCandyHorizontalStriped), Special(SpecialCandyType::BlueCandyWrapped)},
       true,
       "two special candies"},
      {{Element(ElementType::None), Special(SpecialCandyType::ColorBomb)}, false, "bare tile and colour bomb"},
  };
  for (const EqualCase& c : cases) EXPECT_EQ(SlotMachineManager::AreSlotResultsEqual(c.tiles), c.equal) << c.what;
}

// Reels as entry lists, one string per reel ("top middle bottom" entry order).
SlotMachine::SlotResult Reels(std::initializer_list<const char*> reels) {
  SlotMachine::SlotResult out;
  for (const char* r : reels) out.push_back(Tiles(r));
  return out;
}

struct SwipeCase {
  SlotMachine::SlotResult reels;
  bool possible;
  std::vector<int> indexes;
  const char* what;
};

TEST(LineRules, WhereASwipeCompletesTheLine) {
  const SwipeCase cases[] = {
      {Reels({"g r b", "b r g", "o r y", "y b p"}), false, {}, "no red next to the line"},
      {Reels({"g r b", "b r g", "o r y", "r g y"}), true, {1, 1, 1, 0}, "reel 3 has red above"},
      {Reels({"g r b", "b r g", "o r y", "y g r"}), true, {1, 1, 1, 2}, "reel 3 has red below"},
      {Reels({"r b g", "y r g", "o r y", "p r y"}), true, {0, 1, 1, 1}, "the first reel comes first"},
      {Reels({"g b g", "b g o", "o g y", "y g p"}), true, {0, 1, 1, 1}, "the lower index wins on a reel"},
      {Reels({"g r b", "b o g", "o r y", "y b p"}), false, {}, "two reels off the line"},
      {Reels({}), false, {}, "no reels"},
  };
  for (const SwipeCase& c : cases) {
    const auto [possible, indexes] = SlotMachineManager::SwipePossible(c.reels);
    EXPECT_EQ(possible, c.possible) << c.what;
    EXPECT_EQ(indexes, c.indexes) << c.what;
  }
}

TEST(WinDraw, BordersGoToTheEarlierEntry) {
  const std::vector<SlotTileConfiguration> tiles = {{TileOf("r"), 0.1f}, {TileOf("b"), 0.2f}, {TileOf("g"), 0.3f}};
  const std::pair<float, int> cases[] = {{0.0f, 0},    {0.05f, 0}, {0.1f, 0},     {0.1001f, 1}, {0.3f, 1},
                                         {0.3001f, 2}, {0.6f, 2},  {0.6001f, -1}, {1.0f, -1}};
  for (const auto& [r, entry] : cases) EXPECT_EQ(SlotMachineManager::DrawWinningEntry(tiles, r), entry) << r;
  EXPECT_EQ(SlotMachineManager::DrawWinningEntry({}, 0.0f), -1);
}

// 100,000 seeded draws of a level's computed configuration (two goals, two
// boosters): each entry's share is a binomial count; it must lie within 4.5
// standard deviations of its chance (a false alarm about once in 150,000 runs
// per entry), and the no-win share likewise.
TEST(WinDraw, SharesMatchTheConfiguredChances) {
  GameConfiguration config;
  config.slotMachineOverallChance = 0.55f;
  config.slotMachineGoalChance = 0.2f;
  config.slotMachineBoosterChance = 0.1f;
  const auto result = SlotMachine::Configuration::BuildPossibleTiles(
      nullptr, config, {CollectCandies(CandyColor::Red, 18), CollectCandies(CandyColor::Blue, 18)},
      {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}});
  const auto& tiles = result.possibleTiles;
  ASSERT_EQ(tiles.size(), 8u);

  engine::Random::Seed(20240305);
  static constexpr int kDraws = 100000;
  std::vector<int> wins(tiles.size(), 0);
  int losses = 0;
  for (int i = 0; i < kDraws; ++i) {
    const int entry = SlotMachineManager::DrawWinningEntry(tiles, SlotMachineManager::DrawUnit());
    if (entry < 0) {
      ++losses;
    } else {
      ++wins[static_cast<std::size_t>(entry)];
    }
  }
  auto expectShare = [](int count, double p, const std::string& what) {
    const double sigma = std::sqrt(kDraws * p * (1.0 - p));
    EXPECT_LE(std::abs(count - kDraws * p), 4.5 * sigma) << what << ": " << count << " of " << kDraws << " for p " << p;
  };
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    expectShare(wins[i], tiles[i].Chance, "entry " + std::to_string(i) + " " + NameOf(tiles[i].Tile.get()));
  }
  expectShare(losses, 1.0 - 0.55, "no win");
}

}  // namespace
}  // namespace slot_test
