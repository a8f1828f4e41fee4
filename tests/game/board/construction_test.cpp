// Building a level on the board: tiles, random candies, layout, backgrounds,
// element layers, collectables, the calls to the scene, the shipped levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/core/object_pool.h"
#include "game/board/tile.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {
namespace {

using ::testing::ElementsAre;
using Tessel::Core::ObjectPool;

// Active objects below a pool.
int ActiveIn(const ObjectPool* pool) {
  // ActiveSelf is a bool, so the sum counts the children that are switched on. Only direct
  // children of the pool's object are looked at.
  int n = 0;
  for (const engine::SceneObject* child : pool->Object().Children()) n += child->ActiveSelf();
  return n;
}

// Same filter as ActiveIn, but it hands out the objects themselves, for tests that need their
// positions.
std::vector<engine::SceneObject*> Active(const ObjectPool* pool) {
  std::vector<engine::SceneObject*> out;
  for (engine::SceneObject* child : pool->Object().Children()) {
    if (child->ActiveSelf()) out.push_back(child);
  }
  return out;
}

class ConstructionTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so pools, recorder and board start afresh in
  // each one. Within a test, repeated Build calls reuse this one scene.
  BoardScene scene;
};

TEST_F(ConstructionTest, TilesKnowTheirBoardAndCell) {
  // The grid mixes the kinds of cell: plain candies, an empty cell (.), a hole (#), a block (M), a
  // cherry (K) and a striped candy (o-).
  GameBoard& board = scene.Build(R"(
    r g b
    . y #
    M K o-
  )");
  EXPECT_EQ(GridOf(board), Normalized("r g b\n. y #\nM K o-"));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      Tile* tile = board.TileAt(x, y);
      // The empty cell (0,1) and the hole (2,1) have no tile. GridOf has already checked that
      // nothing else is missing, so skipping null here hides no lost tile.
      if (tile == nullptr) continue;
      EXPECT_EQ(tile->board.Get(), &board);
      EXPECT_EQ(tile->x, x);
      EXPECT_EQ(tile->y, y);
      EXPECT_TRUE(tile->Object().ActiveInHierarchy());
      EXPECT_EQ(tile->Object().Position(), board.CellPosition(board.CellIndex(x, y)));
    }
  }
  // Valid indices on this board are 0 to 2 on both axes. A lookup just outside gives null, so
  // callers can probe neighbours without a range check of their own.
  EXPECT_EQ(board.GetTile(-1, 0), nullptr);
  EXPECT_EQ(board.GetTile(3, 0), nullptr);
  EXPECT_EQ(board.GetTile(0, 3), nullptr);
  board.SetTile(board.GetTile(0, 0), 7, 7);  // ignored
  board.SetTile(nullptr, 0, -1);
  EXPECT_EQ(GridOf(board), Normalized("r g b\n. y #\nM K o-"));
  // SetTile changes the grid only.
  engine::SceneObject* red = board.GetTile(0, 0);
  board.SetTile(red, 0, 1);
  EXPECT_EQ(board.GetTile(0, 1), red);
  // The tile still says row 0 although the grid now lists it at row 1. Code that moves a tile must
  // therefore update the tile's x and y itself, or the two will disagree.
  EXPECT_EQ(red->GetComponent<Tile>()->y, 0);
}

TEST_F(ConstructionTest, QueriesOnKindsOfTiles) {
  GameBoard& board = scene.Build("r r- r| r+ * M K");
  // One entry per column of the row above. The block and the collectable, columns 5 and 6, are
  // false in both arrays: "not special" does not mean "normal".
  const bool normal[] = {true, false, false, false, false, false, false};
  const bool special[] = {false, true, true, true, true, false, false};
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(GameBoard::IsNormalCandy(board.GetTile(x, 0)), normal[x]) << x;
    EXPECT_EQ(GameBoard::IsSpecialCandy(board.GetTile(x, 0)), special[x]) << x;
  }
  EXPECT_FALSE(GameBoard::IsNormalCandy(nullptr));
  EXPECT_FALSE(GameBoard::IsSpecialCandy(nullptr));
}

// Cells are one tile apart, centred on x = 0 and on the board centre's height.
TEST_F(ConstructionTest, LayoutIsCentred) {
  // The centre sits at x = 3 on purpose: the layout must ignore that and take only the height,
  // -1.5.
  engine::SceneObject* center = scene.headless.world().CreateObject("BoardCenter");
  center->SetPosition({3.0f, -1.5f});
  scene.board->boardCenter = center->Handle();
  // One odd and one even width, since with an even width no column lies on x = 0.
  for (const char* grid : {"r g b\ng b r", "r g b y\ng b r o\no r y b"}) {
    GameBoard& board = scene.Build(grid);
    const int w = board.Width();
    const int h = board.Height();
    EXPECT_FLOAT_EQ(board.tileW, 1.0f);
    EXPECT_FLOAT_EQ(board.tileH, 1.0f);
    ASSERT_EQ(board.tilePositions.size(), static_cast<std::size_t>(w * h));
    // Positions are stored row by row from the top-left, so front and back are opposite corners
    // and their midpoint is the middle of the board.
    const engine::Vec2 first = board.tilePositions.front();
    const engine::Vec2 last = board.tilePositions.back();
    EXPECT_FLOAT_EQ(first.x + last.x, 0.0f) << grid;
    EXPECT_FLOAT_EQ((first.y + last.y) / 2.0f, -1.5f) << grid;
    // Width 3 puts the first column at -1, width 4 at -1.5.
    EXPECT_FLOAT_EQ(first.x, -(w - 1) / 2.0f);
    EXPECT_GT(first.y, last.y);  // row 0 is the highest
    // Index 1 is the cell to the right of the first, (1,0), not the one below it.
    EXPECT_FLOAT_EQ(board.tilePositions[1].x - first.x, 1.0f);
  }
}

TEST_F(ConstructionTest, BackgroundsAreAChessboardWithoutHoles) {
  GameBoard& board = scene.Build(R"(
    r # b
    . y g
    # o r
  )");
  // Sets of positions, because the order of the objects inside a pool says nothing about their
  // cells.
  std::set<std::pair<float, float>> dark;
  std::set<std::pair<float, float>> light;
  for (auto* o : Active(scene.tilePool->darkBgTilePool.Get())) dark.insert({o->Position().x, o->Position().y});
  for (auto* o : Active(scene.tilePool->lightBgTilePool.Get())) light.insert({o->Position().x, o->Position().y});
  std::set<std::pair<float, float>> expectDark;
  std::set<std::pair<float, float>> expectLight;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      // The holes are (1,0), which would be light, and (0,2), which would be dark. That leaves
      // three light and four dark cells.
      if (board.level->IsHole(x, y)) continue;
      const engine::Vec2 p = board.CellPosition(board.CellIndex(x, y));
      ((x + y) % 2 == 0 ? expectDark : expectLight).insert({p.x, p.y});
    }
  }
  EXPECT_EQ(dark, expectDark);  // the top-left cell is dark; the null cell has one too
  EXPECT_EQ(light, expectLight);
  // Nine cells less the two holes.
  EXPECT_EQ(dark.size() + light.size(), 7u);
}

TEST_F(ConstructionTest, ElementLayersLieOnTheirCells) {
  // The suffix after the colon names the layer: h honey, i ice, s the first syrup and S the
  // second. The underscore is an entry that has a layer but no candy.
  GameBoard& board = scene.Build(R"(
    r:h g:i _:s
    b:S . y
  )");
  auto at = [&board](const std::vector<engine::ObjectHandle>& list, int x, int y) {
    // Each layer list has a slot for every cell of the board, indexed like the grid, and the slot
    // is null where that layer is absent.
    return list[static_cast<std::size_t>(board.CellIndex(x, y))].Get();
  };
  struct Case {
    const std::vector<engine::ObjectHandle>* list;
    int x, y;
    int order;
  };
  // Each layer is looked up in its own list. Ice has sorting order 1, while honey and both syrups
  // have -1.
  const Case cases[] = {
      {&board.honeys, 0, 0, -1}, {&board.ices, 1, 0, 1}, {&board.syrups1, 2, 0, -1}, {&board.syrups2, 0, 1, -1}};
  for (const Case& c : cases) {
    engine::SceneObject* element = at(*c.list, c.x, c.y);
    ASSERT_NE(element, nullptr) << c.x << "," << c.y;
    EXPECT_EQ(element->Position(), board.CellPosition(board.CellIndex(c.x, c.y)));
    EXPECT_EQ(element->GetComponent<engine::SpriteRenderer>()->sortingOrder, c.order);
  }
  // Counts filled slots over all four lists, 24 slots in all. Exactly four means that no layer
  // also landed in a second list or on a neighbouring cell.
  int placed = 0;
  for (const auto* list : {&board.honeys, &board.ices, &board.syrups1, &board.syrups2}) {
    ASSERT_EQ(list->size(), 6u);
    for (auto h : *list) placed += h.Get() != nullptr;
  }
  EXPECT_EQ(placed, 4);
  // The bare entry keeps its layer but starts without a tile.
  EXPECT_EQ(board.GetTile(2, 0), nullptr);
  EXPECT_EQ(board.ElementAt(2, 0), ElementType::Syrup1);
}

// A rebuild returns every tile, background, layer and effect of the last one.
TEST_F(ConstructionTest, RestartReturnsEverythingToThePools) {
  // This first level puts something into every pool checked below: honey, ice, a block, a cherry,
  // and nine backgrounds. Without it the zero counts would prove nothing.
  scene.Build("r:h g b:i\ny o r\nM . K");
  // A sparkle still active at the rebuild, so that the effect pool has something to take back.
  scene.board->CreateSpawnParticles({0.0f, 0.0f});
  GameBoard& board = scene.Build("g b\nb g");
  int tiles = 0;
  for (const auto& pool : scene.tilePool->candies) tiles += ActiveIn(pool.Get());
  // Just the four candies of the 2x2 level. Any candy left over from the 3x3 one would raise the
  // sum.
  EXPECT_EQ(tiles, 4);
  EXPECT_EQ(ActiveIn(scene.tilePool->honeyPool.Get()), 0);
  EXPECT_EQ(ActiveIn(scene.tilePool->icePool.Get()), 0);
  EXPECT_EQ(ActiveIn(scene.tilePool->marshmallowPool.Get()), 0);
  EXPECT_EQ(ActiveIn(scene.tilePool->cherryPool.Get()), 0);
  EXPECT_EQ(ActiveIn(scene.tilePool->darkBgTilePool.Get()) + ActiveIn(scene.tilePool->lightBgTilePool.Get()), 4);
  EXPECT_EQ(ActiveIn(scene.fxPool->spawnParticles.Get()), 0);
  EXPECT_EQ(board.tilePositions.size(), 4u);
}

// What the board tells the scene while it builds, in order.
TEST_F(ConstructionTest, CallsToTheSceneWhileBuilding) {
  auto level = LevelFromGrid("r g\ng r");
  level->limitType = LimitType::Time;
  level->limit = 90;
  level->score1 = 100;
  level->score2 = 200;
  level->score3 = 300;
  level->goals.push_back(std::make_shared<ReachScoreGoal>());
  level->availableBoosters = {{BoosterType::Bomb, true}, {BoosterType::Switch, false}};
  // A leftover score, so that the reset to 0 during the build shows both in the recorded calls and
  // in the game state.
  scene.board->gameState.score = 777;
  scene.Build(level);
  // ElementsAre wants exactly these calls in this order, so an extra, missing or moved call fails.
  // The limit goes out as plain 90 here; the minutes and seconds appear only once the countdown
  // runs.
  EXPECT_THAT(scene.recorder->calls, ElementsAre("SetData 2", "SetLimitType Time", "SetLimit 90", "SetGoals 1 reset",
                                                 "InitializeProgressBar 100 200 300", "SetScore 0", "SetProgressBar 0",
                                                 "SlotReset", "SlotInit"));
  EXPECT_EQ(scene.board->currentLimit, 90);
  EXPECT_EQ(scene.board->gameState.score, 0);
}

TEST_F(ConstructionTest, InputLockRaisesOnlyOnChange) {
  std::vector<bool> raised;
  scene.board->InputLockedChanged.Subscribe([&raised](bool v) { raised.push_back(v); });
  scene.board->SetInputLocked(false);  // already false
  scene.board->SetInputLocked(true);
  scene.board->SetInputLocked(true);
  scene.board->SetInputLocked(false);
  // Four calls, but only two change the value. The buttons get the opposite of the lock: locked
  // true makes them interactive false.
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  EXPECT_THAT(scene.recorder->calls, ElementsAre("SetShowButtonsInteractive false", "SetShowButtonsInteractive true"));
}

TEST_F(ConstructionTest, EntriesWithoutATile) {
  // Three different ways for an entry to give no tile: no entry at all, a hole, and a bare
  // LevelTile, which is the base type without a candy.
  HoleTile hole;
  LevelTile bare;
  EXPECT_EQ(scene.board->CreateTileFromLevel(nullptr, 0, 0), nullptr);
  EXPECT_EQ(scene.board->CreateTileFromLevel(&hole, 0, 0), nullptr);
  EXPECT_EQ(scene.board->CreateTileFromLevel(&bare, 0, 0), nullptr);
}

TEST_F(ConstructionTest, SpecialCreatorsPlaceStoreAndSparkle) {
  GameBoard& board = scene.Build("r g b\ng b r");
  // Held from before the loop, since the first creator overwrites the grid slot and the board then
  // no longer leads to this tile.
  engine::SceneObject* old = board.GetTile(1, 1);
  struct Case {
    std::function<engine::SceneObject*()> create;
    const char* token;
  };
  const Case cases[] = {
      {[&board] { return board.CreateHorizontalStripedTile(1, 1, CandyColor::Purple); }, "p-"},
      {[&board] { return board.CreateVerticalStripedTile(1, 1, CandyColor::Yellow); }, "y|"},
      {[&board] { return board.CreateWrappedTile(1, 1, CandyColor::Green); }, "g+"},
      {[&board] { return board.CreateColorBomb(1, 1); }, "*"},
      {[&board] { return board.CreateChocolate(1, 1); }, "C"},
  };
  // The cases run on the same cell one after another, so each also shows that a creator replaces
  // whatever the slot held before.
  for (const Case& c : cases) {
    // Counted afresh in each round, because sparkles of earlier rounds may still be active. Only
    // the increase by one matters.
    const int sparkles = ActiveIn(scene.fxPool->spawnParticles.Get());
    engine::SceneObject* made = c.create();
    ASSERT_NE(made, nullptr) << c.token;
    EXPECT_EQ(board.GetTile(1, 1), made);
    EXPECT_EQ(GridOf(board), Normalized(std::string("r g b\ng ") + c.token + " r"));
    // Cell (1,1) on a board three wide is index 1 * 3 + 1 = 4.
    EXPECT_EQ(made->Position(), board.tilePositions[4]);
    EXPECT_EQ(made->GetComponent<Tile>()->board.Get(), &board);
    EXPECT_EQ(made->GetComponent<Tile>()->x, 1);
    EXPECT_EQ(made->GetComponent<Tile>()->y, 1);
    EXPECT_EQ(ActiveIn(scene.fxPool->spawnParticles.Get()), sparkles + 1) << c.token;
    // The made tile goes back to its pool by hand, as the creators leave disposal to the caller.
    // The grid slot still points to it until the next creator overwrites it.
    made->GetComponent<Tessel::Core::PooledObject>()->pool->ReturnObject(made);
  }
  EXPECT_TRUE(old->ActiveSelf());  // the caller disposes of the old tile
}

// --- random candies ------------------------------------------------------------

// The colours a random cell takes over many seeds.
std::set<CandyColor> ColoursAt(BoardScene& scene, std::string_view grid, const std::vector<CandyColor>& colors, int x,
                               int y) {
  std::set<CandyColor> seen;
  // With 120 builds a permitted colour is practically sure to turn up: for three equally likely
  // colours the chance of missing a given one is (2/3)^120. So the set shows what is allowed, not
  // just what happened to be drawn.
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    // Seeding must come right before the build, since the build is what draws the candy.
    engine::Random::Seed(seed);
    GameBoard& board = scene.Build(grid, colors);
    const Candy* candy = board.CandyAt(x, y);
    if (candy == nullptr) {
      // ASSERT macros return without a value and so cannot be used in a function that returns a
      // set. ADD_FAILURE records the failure and the helper leaves by itself.
      ADD_FAILURE() << "no candy at " << x << "," << y;
      return seen;
    }
    seen.insert(candy->color);
  }
  return seen;
}

TEST_F(ConstructionTest, RandomCandyAvoidsTheLinesOfItsLeftAndUpperPairs) {
  // Only these colours can be drawn. Yellow, orange and purple in the grids below are fixed
  // neighbours and never candidates, except where a case gives its own list.
  const std::vector<CandyColor> rgb = {CandyColor::Red, CandyColor::Green, CandyColor::Blue};
  struct Case {
    const char* name;
    const char* grid;
    std::vector<CandyColor> colors;
    std::set<CandyColor> expected;
  };
  // The cell under test is always (2,2). Its left pair is (0,2) and (1,2), its upper pair (2,0)
  // and (2,1). In the second case r r on the left and g g above rule out two of three colours and
  // leave blue. In the last case both colours of the level are ruled out, and the draw falls back
  // to the full list instead of leaving the cell empty.
  const Case cases[] = {
      {"left and upper pairs of one colour exclude it once",
       R"(
         g y r
         b o r
         r r ?
       )",
       rgb,
       {CandyColor::Green, CandyColor::Blue}},
      {"two colours excluded",
       R"(
         g y g
         b o g
         r r ?
       )",
       rgb,
       {CandyColor::Blue}},
      {"a pair outside the colours excludes nothing",
       R"(
         g y b
         b o y
         p p ?
       )",
       rgb,
       {CandyColor::Red, CandyColor::Green, CandyColor::Blue}},
      {"a striped and a plain candy of one colour are a pair",
       R"(
         y y y
         b o g
         r| r ?
       )",
       rgb,
       {CandyColor::Green, CandyColor::Blue}},
      {"a colour bomb is no pair",
       R"(
         y y y
         b o g
         * * ?
       )",
       rgb,
       {CandyColor::Red, CandyColor::Green, CandyColor::Blue}},
      {"every colour excluded: one of them all the same",
       R"(
         y y r
         b o r
         g g ?
       )",
       {CandyColor::Red, CandyColor::Green},
       {CandyColor::Red, CandyColor::Green}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColoursAt(scene, c.grid, c.colors, 2, 2), c.expected) << c.name;
  }
}

bool AnyLine(const GameBoard& board) {
  // Straight lines are enough to look for: T and L shapes contain a run of three, so they would
  // show up here too.
  return !board.horizontalMatchDetector->DetectMatches(board).empty() ||
         !board.verticalMatchDetector->DetectMatches(board).empty();
}

TEST_F(ConstructionTest, RandomNineByNineHasNoLineWithThreeColours) {
  std::string grid;
  for (int y = 0; y < 9; ++y) grid += "? ? ? ? ? ? ? ? ?\n";
  // Three is the tightest case that can always work. A cell's left and upper pairs exclude at most
  // two colours, so one is left.
  const std::vector<CandyColor> three = {CandyColor::Purple, CandyColor::Orange, CandyColor::Yellow};
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    engine::Random::Seed(seed);
    // Odd seeds use three colours and even seeds all of them, 30 boards each.
    GameBoard& board = scene.Build(grid, seed % 2 ? three : kAllColors);
    ASSERT_FALSE(AnyLine(board)) << "seed " << seed << "\n" << GridOf(board);
  }
}

TEST_F(ConstructionTest, GetRandomCandyColorDrawsFromTheLevelsColours) {
  // The layout's own red and green are not in the colour list, so drawing one of them would show
  // that the colours came from the board instead of the list.
  GameBoard& board = scene.Build("r g", {CandyColor::Orange, CandyColor::Purple});
  std::set<CandyColor> seen;
  for (int i = 0; i < 200; ++i) seen.insert(board.GetRandomCandyColor());
  EXPECT_EQ(seen, (std::set<CandyColor>{CandyColor::Orange, CandyColor::Purple}));
}

// --- collectables ------------------------------------------------------------------

std::shared_ptr<Level> CollectableLevel(std::string_view grid, int cherries, int chance) {
  auto level = LevelFromGrid(grid);
  // Besides the cherry goal that the caller sizes, each level gets a goal of one watermelon, so at
  // most cherries + 1 collectables are ever owed.
  auto goal = std::make_shared<CollectCollectableGoal>();
  goal->collectableType = CollectableType::Cherry;
  goal->amount = cherries;
  level->goals.push_back(goal);
  auto melons = std::make_shared<CollectCollectableGoal>();
  melons->collectableType = CollectableType::Watermelon;
  melons->amount = 1;
  level->goals.push_back(melons);
  level->collectableChance = chance;
  return level;
}

// Refills of `count` cells; how many gave a collectable.
int CollectablesFromRefills(GameBoard& board, int count) {
  int collectables = 0;
  for (int i = 0; i < count; ++i) {
    // All refills go to the same cell (0,0). The third argument marks a refill during play, the
    // only kind that may give a collectable.
    engine::SceneObject* made = board.CreateTile(0, 0, true);
    if (made == nullptr) {
      ADD_FAILURE() << "no tile";
      return collectables;
    }
    collectables += made->GetComponent<Collectable>() != nullptr;
    // Returned at once, so thousands of refills do not pile up in the scene. This does not give
    // the collectable back to the board's count: what was made stays used up.
    made->GetComponent<Tessel::Core::PooledObject>()->pool->ReturnObject(made);
  }
  return collectables;
}

TEST_F(ConstructionTest, EligibleCollectablesAreTheGoalsMinusTheLayout) {
  // The goals ask for three cherries and one watermelon, and the layout already has two cherries
  // and the watermelon. One cherry is still owed.
  GameBoard& board = scene.Build(CollectableLevel("K r g\nb K W", 3, 0));
  EXPECT_EQ(board.eligibleCollectables, (std::vector<CollectableType>{CollectableType::Cherry}));
}

TEST_F(ConstructionTest, ChanceZeroStillGivesACollectableOneTimeInAHundred) {
  // The goal is far larger than the number of refills, so the supply cannot run out and bend the
  // measured rate.
  GameBoard& board = scene.Build(CollectableLevel("r g\ng r", 100000, 0));
  const int got = CollectablesFromRefills(board, 20000);
  // One in a hundred of 20000 is 200. The standard deviation is about 14, so a margin of 60 is
  // more than four of them.
  EXPECT_NEAR(got, 200, 60);
  // Not at build time: CreateTile without `runtime` never gives one.
  for (int i = 0; i < 300; ++i) {
    engine::SceneObject* made = board.CreateTile(0, 0, false);
    ASSERT_NE(made->GetComponent<Candy>(), nullptr);
    made->GetComponent<Tessel::Core::PooledObject>()->pool->ReturnObject(made);
  }
}

TEST_F(ConstructionTest, CollectablesRunOut) {
  {
    // With a chance of 99 the collectables come almost at once, so 50 refills are plenty to use up
    // all three and then show that none follow.
    GameBoard& board = scene.Build(CollectableLevel("r g\ng r", 2, 99));
    EXPECT_EQ(CollectablesFromRefills(board, 50), 3);  // two cherries and the watermelon, then none
    EXPECT_TRUE(board.eligibleCollectables.empty());
  }
  {
    // Every collectable of the goals is on the board from the start.
    GameBoard& board = scene.Build(CollectableLevel("K W\nK r", 2, 99));
    // Even at chance 99 nothing comes, because the list of eligible collectables starts empty.
    EXPECT_EQ(CollectablesFromRefills(board, 50), 0);
  }
}

// --- spins already won ---------------------------------------------------------------

TEST_F(ConstructionTest, SpinsWonBeforeTakeTheLastCherriesOut) {
  // Cherries lie at indices 0, 2, 4 and 6. The level has no goals, so all of them are spare and
  // may be taken out.
  const char* grid = "K r K\ng K b\nK y o";
  // None won, fewer than the cherries there are, and more than there are.
  for (int won : {0, 2, 9}) {
    auto level = LevelFromGrid(grid);
    level->id = 7;
    // The number in the key must match the level's id, as the adjustment looks up the spins by
    // level.
    engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::LevelSpinBooster(7), won);
    GameBoard::AdjustSpinBoosterAmount(*level);
    std::string cherries;
    for (const auto& entry : level->tiles) {
      const auto* c = dynamic_cast<const CollectableTile*>(entry.get());
      const auto* candy = dynamic_cast<const CandyTile*>(entry.get());
      cherries += c != nullptr ? 'K' : candy != nullptr && candy->type == CandyType::RandomCandy ? '?' : '-';
    }
    // Cherries go from the end of the layout. Two won turns indices 6 and 4 into random candies;
    // nine won takes all four, and the surplus has no effect.
    const char* expected = won == 0 ? "K-K-K-K--" : won == 2 ? "K-K-?-?--" : "?-?-?-?--";
    EXPECT_EQ(cherries, expected) << won;
  }
  // And on the board: level 7 with 2 spins won starts with two cherries.
  auto level = LevelFromGrid(grid);
  level->id = 7;
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::LevelSpinBooster(7), 2);
  // The level is handed over unadjusted, so the two missing cherries were taken out on the way
  // through the build.
  GameBoard& board = scene.Build(level);
  EXPECT_EQ(ActiveIn(scene.tilePool->cherryPool.Get()), 2);
  // Index 6 is cell (0,2), the last cherry of the layout and so the first to become a candy.
  EXPECT_EQ(dynamic_cast<CandyTile*>(board.level->tiles[8 - 2].get()) != nullptr, true);
}

// A replay must stay winnable: the cherries a goal needs stay, whatever was won.
TEST_F(ConstructionTest, SpinsWonBeforeNeverTakeTheCherriesAGoalNeeds) {
  struct Case {
    int won;
    const char* layout;  // K cherry, ? random candy, - anything else
    // Spins won whose cherry had to stay for the goal. It is capped by the cherries in the layout:
    // with 9 won, four cherries and two spare ones taken out, the result is 2, not 7.
    int keptUnpaid;
  };
  const Case cases[] = {
      {0, "K-K-K-K--", 0},
      {2, "K-K-?-?--", 0},  // two spare cherries go, as before
      {3, "K-K-?-?--", 1},  // the goal's two stay; one of them was paid for already
      {9, "K-K-?-?--", 2},
  };
  for (const Case& c : cases) {
    // Four cherries with a goal of two leave two spare, the most that may be taken out however
    // many spins were won.
    auto level = CollectableLevel("K r K\ng K b\nK y o", 2, 0);
    level->id = 7;
    engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::LevelSpinBooster(7), c.won);
    EXPECT_EQ(GameBoard::AdjustSpinBoosterAmount(*level), c.keptUnpaid) << c.won;
    std::string layout;
    for (const auto& entry : level->tiles) {
      const auto* k = dynamic_cast<const CollectableTile*>(entry.get());
      const auto* candy = dynamic_cast<const CandyTile*>(entry.get());
      layout += k != nullptr ? 'K' : candy != nullptr && candy->type == CandyType::RandomCandy ? '?' : '-';
    }
    EXPECT_EQ(layout, c.layout) << c.won;
  }
}

// --- camera and start ------------------------------------------------------------------

TEST_F(ConstructionTest, CameraShowsTheBoardsWidthTimesTheZoom) {
  engine::SceneObject* eye = scene.headless.world().CreateObject("Main Camera");
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<engine::Camera>();
  auto config = std::make_shared<GameConfiguration>();
  config->defaultZoomLevel = 1.2f;
  // Camera and configuration must be in place before Build, since the build is what sets the
  // camera's size.
  scene.board->gameConfig = config;
  engine::Screen::SetSize(540, 960);
  scene.Build("r g b y o\ng b y o r");
  // Five columns one tile apart span 4.0 from the first centre to the last. Times zoom 1.2 that is
  // 4.8 wide; times the screen's 960/540 it is the height, and half of that, about 4.27, is the
  // orthographic size.
  EXPECT_FLOAT_EQ(camera->orthographicSize, 4.0f * 1.2f * (960.0f / 540.0f) * 0.5f);
  // The whole width of the board and the zoom's margin are in view.
  EXPECT_NEAR(camera->WorldRect().width, 4.0f * 1.2f, 1e-4f);
}

TEST_F(ConstructionTest, StartGameRunsTheCountdownOfATimedLevel) {
  auto level = LevelFromGrid("r g\ng r");
  level->limitType = LimitType::Time;
  level->limit = 3;
  scene.Build(level);
  int started = 0;
  scene.board->GameStarted.Subscribe([&started] { ++started; });
  // Drops the calls of the build, so that the list checked below begins with StartGame.
  scene.recorder->calls.clear();
  scene.board->StartGame();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(scene.board->currentLimit, 2);  // the first second goes at once
  // Two more ticks, at one and two seconds. The extra 0.05 keeps the second tick from falling just
  // past the end of the run.
  scene.headless.RunFor(2.05);
  EXPECT_EQ(scene.board->currentLimit, 0);
  // One second past zero: the countdown must neither go below it nor ask for the end of the game a
  // second time.
  scene.headless.RunFor(1.0);
  // Time shows as minutes and seconds once it runs.
  EXPECT_THAT(scene.recorder->calls, ElementsAre("SetLimit 00:02", "SetLimit 00:01", "SetLimit 00:00", "CheckEndGame"));

  // A moves level counts no time; the hint task runs either way.
  scene.Build(LevelFromGrid("r g\ng r"));
  scene.recorder->calls.clear();
  scene.board->StartGame();
  scene.headless.RunFor(3.0);
  // The test sets no limit, so 20 is what LevelFromGrid gives. It must be untouched after three
  // seconds.
  EXPECT_EQ(scene.board->currentLimit, 20);
  EXPECT_TRUE(scene.recorder->calls.empty());
  EXPECT_TRUE(scene.board->IsHintTaskRunning());
  scene.Build(LevelFromGrid("r g\ng r"));  // a restart stops it
  EXPECT_FALSE(scene.board->IsHintTaskRunning());
}

// --- the shipped levels ------------------------------------------------------------------

// Every shipped level builds through the selected-level path, and over many
// seeds no random candy completes a line at build time (nor does any layout lay
// out a line of its own).
TEST_F(ConstructionTest, EveryShippedLevelBuildsWithoutALine) {
  ::Game::GameConfigManager::ResetInstance();
  // The templates must be registered before the root can be instantiated from one, and only after
  // that is PuzzleMatchManager::instance there to use.
  RegisterCoreTemplates();
  engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  ASSERT_NE(root, nullptr);
  const std::vector<int> levels = ShippedLevels();
  // Guards against an empty or shortened list, with which the loop below would pass while checking
  // little or nothing.
  ASSERT_GE(levels.size(), 20u);
  for (int n : levels) {
    SCOPED_TRACE(LevelPath(n));
    // LoadLevel takes no argument: the number travels through the root manager. The id check after
    // the load confirms that the right level came back.
    root->lastSelectedLevel = n;
    ASSERT_NO_THROW(scene.board->LoadLevel());
    GameBoard& board = *scene.board;
    ASSERT_EQ(board.level->id, n);
    // Building changes nothing in the level, so one read serves every seed.
    const std::shared_ptr<Level> file = board.level;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
      // Gives each pair of seed and level its own random sequence, as long as level numbers stay
      // below 7919: level 1 uses 7920, then 15839, and so on.
      engine::Random::Seed(seed * 7919 + static_cast<std::uint64_t>(n));
      board.ResetLevelData(file);
      std::vector<Match> lines = board.horizontalMatchDetector->DetectMatches(board);
      std::vector<Match> v = board.verticalMatchDetector->DetectMatches(board);
      lines.insert(lines.end(), v.begin(), v.end());
      ASSERT_TRUE(lines.empty()) << "seed " << seed << "\n" << GridOf(board);
      // Every cell that is no hole got a tile unless its entry asks for none.
      for (int y = 0; y < board.Height(); ++y) {
        for (int x = 0; x < board.Width(); ++x) {
          const LevelTile* entry = board.level->TileAt(x, y);
          // The null check must come first, since typeid of a dereferenced null pointer throws.
          // typeid compares the exact type, so only a bare LevelTile counts as asking for no tile.
          // A hole has a type of its own and needs the separate IsHole test.
          const bool wantsTile = entry != nullptr && typeid(*entry) != typeid(LevelTile) && !board.level->IsHole(x, y);
          ASSERT_EQ(board.GetTile(x, y) != nullptr, wantsTile) << x << "," << y;
        }
      }
    }
    // A level needs a move to start with.
    EXPECT_FALSE(board.possibleSwaps.empty());
  }
  // The root is reached through a static instance, so it is destroyed here instead of being left
  // to the tests that follow.
  root->Object().Destroy();
  scene.headless.RunFrames(1);
  ::Game::GameConfigManager::ResetInstance();
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

TEST(ConstructionRefusal, ALevelMadeInCodeWithTheWrongShapeBuildsNothing) {
  BoardScene scene;
  GameBoard& board = scene.Build("r g\ng r");
  // The refused levels are measured against this good board, which must survive all three calls.
  const std::string before = GridOf(board);
  // Forgets the calls of the good build, so an empty list at the end means that a refused level is
  // dropped before the scene hears of it.
  scene.recorder->calls.clear();
  auto broken = LevelFromGrid("r g b\nb r g");
  // A 3x2 level needs six entries and now has five.
  broken->tiles.pop_back();
  board.ResetLevelData(broken);
  auto tooWide = LevelFromGrid("r g");
  // Here the entries are intact but the width is not: 40 columns are claimed for a row of two.
  tooWide->width = 40;
  board.ResetLevelData(tooWide);
  board.ResetLevelData(nullptr);
  EXPECT_EQ(GridOf(board), before);
  // Still the width of the first level, not 3 or 40: the size is not taken over before the level
  // has been accepted.
  EXPECT_EQ(board.Width(), 2);
  EXPECT_TRUE(scene.recorder->calls.empty());
}

}  // namespace
}  // namespace board_test
