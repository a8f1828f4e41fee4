// Level files: what each kind of entry means, the located errors of a broken
// file, and every shipped level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>

#include "engine/core/resources.h"
#include "game/board/file_utils.h"
#include "game/board/level.h"
#include "game/board/tile.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {
namespace {

using engine::json::JsonError;
using Tessel::Core::FileUtils;

// A small valid level around the given tiles, goals and extra members.
std::string LevelText(const std::string& tiles, const std::string& goals = "[]", int width = 2, int height = 1,
                      const std::string& extra = "") {
  // extra is appended last, after the regular members. A case that passes "limit": 0 therefore
  // produces a text with a second "limit" after the 10.
  return R"({ "id": 3, "width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height) +
         R"(, "tiles": )" + tiles + R"(, "limitType": "Moves", "limit": 10, "goals": )" + goals +
         R"(, "availableColors": ["Blue", "Red", "Green"])" + extra + "}";
}

constexpr const char* kCandy = R"({ "$type": "Tessel.Game.Common.CandyTile", "type": "RedCandy" })";

TEST(LevelFile, EntriesAndTheirMeaning) {
  // Six entries for a 3 x 2 board, row by row: entry 3, the orange striped candy, lands on (0, 1).
  const std::string text = LevelText(std::string("[null, ") + R"({ "$type": "Tessel.Game.Common.HoleTile" },
      { "elementType": "Honey" },
      { "$type": "Tessel.Game.Common.SpecialCandyTile", "type": "OrangeCandyVerticalStriped" },
      { "$type": "Tessel.Game.Common.SpecialCandyTile", "type": "ColorBomb", "elementType": "Ice" },
      { "$type": "Tessel.Game.Common.CollectableTile", "type": "Watermelon" }])",
                                     "[]", 3, 2,
                                     R"(, "availableBoosters": { "Lollipop": true, "Bomb": false },
                                          "awardSpecialCandies": true, "awardedSpecialCandyType": "Wrapped",
                                          "collectableChance": 15, "score1": 10, "score2": 20, "score3": 30)");
  std::shared_ptr<Level> level = ParseLevel(text, "Levels/3");
  ASSERT_EQ(level->tiles.size(), 6u);
  EXPECT_EQ(level->tiles[0], nullptr);
  EXPECT_NE(dynamic_cast<HoleTile*>(level->tiles[1].get()), nullptr);
  // No tag: a bare LevelTile, carrying only its layer.
  ASSERT_NE(level->tiles[2], nullptr);
  // typeid compares the exact type. A dynamic_cast to LevelTile would succeed for a candy or a
  // hole as well and prove nothing.
  EXPECT_EQ(typeid(*level->tiles[2]), typeid(LevelTile));
  EXPECT_EQ(level->tiles[2]->elementType, ElementType::Honey);
  auto* striped = dynamic_cast<SpecialCandyTile*>(level->tiles[3].get());
  ASSERT_NE(striped, nullptr);
  // The numbers group the special candies: 0 to 5 are horizontal stripes, 6 to 11 vertical, 12 to
  // 17 wrapped and 18 the colour bomb. So 8 is a vertical stripe, orange here.
  EXPECT_EQ(static_cast<int>(striped->type), 8);
  auto* bomb = dynamic_cast<SpecialCandyTile*>(level->tiles[4].get());
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(static_cast<int>(bomb->type), 18);
  EXPECT_EQ(bomb->elementType, ElementType::Ice);
  // A booster that is switched off stays in the map as false; it is not left out.
  EXPECT_EQ(level->availableBoosters,
            (std::map<BoosterType, bool>{{BoosterType::Lollipop, true}, {BoosterType::Bomb, false}}));
  EXPECT_TRUE(level->awardSpecialCandies);
  EXPECT_EQ(level->awardedSpecialCandyType, AwardedSpecialCandyType::Wrapped);
  EXPECT_EQ(level->collectableChance, 15);
  EXPECT_EQ(level->score3, 30);

  // On the board: null has a background and no tile, a hole has neither, the
  // bare entry starts empty, type 8 is an orange vertical striped candy and 18 a
  // colour bomb.
  BoardScene scene;
  GameBoard& board = scene.Build(level);
  // The honey of entry 2 does not show in this text, which has the same dot for it as for the null
  // entry.
  EXPECT_EQ(GridOf(board), Normalized(R"(
    . # .
    o| * W
  )"));
  const auto* orange = board.GetTile(0, 1)->GetComponent<StripedCandy>();
  EXPECT_EQ(orange->color, CandyColor::Orange);
  EXPECT_EQ(orange->direction, StripeDirection::Vertical);
}

TEST(LevelFile, WrittenLevelReadsBack) {
  std::shared_ptr<Level> level = LevelFromGrid("r- ? #\n_:S K C:i");
  level->goals.push_back(std::make_shared<DestroyAllChocolateGoal>());
  level->availableBoosters = {{BoosterType::Switch, true}};
  const std::string text = engine::json::Write(*level);
  std::shared_ptr<Level> again = ParseLevel(text, "written");
  // Texts are compared because the tiles and goals sit behind shared pointers, whose == compares
  // addresses and would call two equal levels different.
  EXPECT_EQ(engine::json::Write(*again), text);
}

// Each broken file fails with its name, the JSON path of the fault and a
// problem, before anything is built.
TEST(LevelFile, BrokenFilesGiveLocatedErrors) {
  // path may be left empty, which skips the path check for that case; the syntax error is the one
  // that does so.
  struct Case {
    const char* name;
    std::string text;
    std::string path;
    std::string problemPart;
  };
  // Exactly the two tiles a 2 x 1 level needs, so cases built on it can fail only through their
  // extra member or goal.
  const std::string two = std::string("[") + kCandy + ", " + kCandy + "]";
  // A member missing from a goal is reported at the goal, as /goals/0 without "amount", and a bad
  // value at the member itself, as /goals/0/amount. At the top level a missing width is named
  // directly, /width. The candy goal without amount follows a valid goal, so its path must say
  // /goals/1. The case without a width writes its own text, since LevelText puts one in.
  const Case cases[] = {
      {"not JSON", "{ \"id\": 3, ", "", ""},
      {"unknown member", LevelText(two, "[]", 2, 1, R"(, "colour": 3)"), "/colour", ""},
      {"unknown member in a tile", LevelText(std::string("[") + kCandy + R"(, { "kind": 1 }])"), "/tiles/1/kind", ""},
      {"unknown type", LevelText(R"([{ "$type": "Tessel.Game.Common.GhostTile" }, null])"), "/tiles/0/$type",
       "GhostTile"},
      {"unknown enum member", LevelText(R"([{ "$type": "Tessel.Game.Common.CandyTile", "type": "PinkCandy" }, null])"),
       "/tiles/0/type", "PinkCandy"},
      {"wrong value type", LevelText(two, "[]", 2, 1, R"(, "score1": "many")"), "/score1", ""},
      {"too few tiles", LevelText(std::string("[") + kCandy + "]"), "/tiles", "width x height is 2"},
      {"too many tiles", LevelText(std::string("[") + kCandy + ", null, null]"), "/tiles", "has 3 entries"},
      {"no width", R"({ "height": 1, "tiles": [], "limit": 5, "availableColors": ["Red"] })", "/width", ""},
      {"no colours", LevelText(two, "[]", 2, 1, R"(, "availableColors": [])"), "/availableColors", ""},
      {"no limit", LevelText(two, "[]", 2, 1, R"(, "limit": 0)"), "/limit", ""},
      {"goal without a type", LevelText(two, R"([{ "score": 100 }])"), "/goals/0", ""},
      {"score goal without score", LevelText(two, R"([{ "$type": "Tessel.Game.Common.ReachScoreGoal" }])"), "/goals/0",
       "needs \"score\""},
      {"candy goal without amount", LevelText(two, R"([{ "$type": "Tessel.Game.Common.ReachScoreGoal", "score": 10 },
                          { "$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Red" }])"),
       "/goals/1", "needs \"amount\""},
      {"candy goal without colour",
       LevelText(two, R"([{ "$type": "Tessel.Game.Common.CollectCandyGoal", "amount": 5 }])"), "/goals/0",
       "needs \"candyType\""},
      {"element goal without element",
       LevelText(two, R"([{ "$type": "Tessel.Game.Common.CollectElementGoal", "amount": 5 }])"), "/goals/0",
       "needs \"elementType\""},
      {"block goal without block",
       LevelText(two, R"([{ "$type": "Tessel.Game.Common.CollectSpecialBlockGoal", "amount": 5 }])"), "/goals/0",
       "needs \"specialBlockType\""},
      {"collectable goal without amount",
       LevelText(two, R"([{ "$type": "Tessel.Game.Common.CollectCollectableGoal", "collectableType": "Cherry" }])"),
       "/goals/0", "needs \"amount\""},
      {"goal of nothing",
       LevelText(two, R"([{ "$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Red", "amount": 0 }])"),
       "/goals/0/amount", "at least 1"},
      {"null goal", LevelText(two, "[null]"), "/goals/0", "null"},
  };
  for (const Case& c : cases) {
    try {
      (void)ParseLevel(c.text, "Levels/77");
      // Reached only when ParseLevel returns. ADD_FAILURE does not stop the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const JsonError& e) {
      EXPECT_EQ(e.Resource(), "Levels/77") << c.name;
      if (!c.path.empty()) {
        EXPECT_EQ(e.Path(), c.path) << c.name << ": " << e.what();
      }
      EXPECT_FALSE(e.Problem().empty()) << c.name;
      EXPECT_NE(e.Problem().find(c.problemPart), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("Levels/77"), std::string::npos) << c.name;
    }
  }
}

// A broken file on disk, read by the board: the error names the file, and the
// board keeps what it had.
TEST(LevelFile, BoardBuildsNothingFromABrokenFile) {
  // The root is shared by the whole program, so it is put back at the end; the shipped level tests
  // read through it. The checks in between are EXPECT, which do not return early and so cannot
  // skip the restoring.
  const std::filesystem::path saved = engine::Resources::Root();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessel-board-levels";
  std::filesystem::create_directories(dir / "Levels");
  // One tile for a 2 x 1 level. The temporary stream is destroyed at the end of the statement,
  // which closes the file before it is read.
  std::ofstream(dir / "Levels" / "5.json") << LevelText(std::string("[") + kCandy + "]");
  engine::Resources::SetRoot(dir);

  BoardScene scene;
  GameBoard& board = scene.Build("r g\nb y");
  const std::string before = GridOf(board);
  // The grid text alone would match a board rebuilt with the same candies; the handles and the
  // level pointer show that nothing was replaced.
  const std::vector<engine::ObjectHandle> tiles = board.tiles;
  const std::shared_ptr<Level> level = board.level;
  // Drops the calls made by the first build, so any call found later comes from a failed load.
  scene.recorder->calls.clear();

  for (int number : {5, 6}) {  // 6 does not exist
    try {
      // The file is loaded while the argument is being made. When that throws, ResetLevelData is
      // not entered at all, so the board has no chance to change.
      board.ResetLevelData(std::make_shared<Level>(FileUtils::LoadJsonFile<Level>(LevelPath(number))));
      ADD_FAILURE() << "no error for level " << number;
    } catch (const JsonError& e) {
      EXPECT_EQ(e.Resource(), LevelPath(number));
      // Both numbers end in a JsonError naming the resource, but only the broken file has content
      // with a path to point to.
      if (number == 5) {
        EXPECT_EQ(e.Path(), "/tiles");
      }
    }
  }
  EXPECT_EQ(GridOf(board), before);
  EXPECT_EQ(board.tiles, tiles);
  EXPECT_EQ(board.level, level);
  EXPECT_TRUE(scene.recorder->calls.empty());
  // The names leave out the extension: Levels/5 finds the file 5.json written above.
  EXPECT_FALSE(FileUtils::FileExists("Levels/6"));
  EXPECT_TRUE(FileUtils::FileExists("Levels/5"));

  // The root is restored before the directory goes, so it does not point to a removed folder.
  engine::Resources::SetRoot(saved);
  std::filesystem::remove_all(dir);
}

TEST(ShippedLevels, EveryFileLoadsAndIsNumberedInOrder) {
  const std::vector<int> numbers = ShippedLevels();
  ASSERT_GE(numbers.size(), 20u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::Root() / "Levels")) {
    files += entry.path().extension() == ".json";
  }
  // numbers comes from ShippedLevels and files from the directory itself; a level file that the
  // numbering does not reach makes the two differ.
  EXPECT_EQ(files, numbers.size()) << "a level file outside the numbering 1.." << numbers.size();
  for (int n : numbers) {
    SCOPED_TRACE(LevelPath(n));
    // Declared outside the macro, which wraps its statement in a block of its own. A load that
    // throws ends the test there, because the checks after it would look at an empty level.
    Level level;
    ASSERT_NO_THROW(level = FileUtils::LoadJsonFile<Level>(LevelPath(n)));
    EXPECT_EQ(level.id, n);
    EXPECT_LE(level.width, 9);
    EXPECT_LE(level.height, 9);
    EXPECT_GE(level.availableColors.size(), 3u);
    EXPECT_FALSE(level.goals.empty());
    // The three scores must rise strictly, so no two of them can be reached at the same score.
    EXPECT_LT(level.score1, level.score2);
    EXPECT_LT(level.score2, level.score3);
  }
}

// Between them the shipped levels use every kind of cell, layer, goal, limit,
// booster and award, and a 9 x 9 board.
TEST(ShippedLevels, CoverEveryKind) {
  std::set<std::string> seen;
  for (int n : ShippedLevels()) {
    const Level level = FileUtils::LoadJsonFile<Level>(LevelPath(n));
    for (const auto& entry : level.tiles) {
      const LevelTile* t = entry.get();
      // A null entry is a kind of its own and has to leave the loop step before elementType is
      // read.
      if (t == nullptr) {
        seen.insert("null");
        continue;
      }
      // The layer is noted besides the tile, so one iced candy adds two kinds.
      if (t->elementType != ElementType::None) seen.insert("element " + EnumName(t->elementType));
      // Each tile lands in one branch. A plain LevelTile fails every cast and falls through to
      // "bare", so a new tile type without a branch here would be counted as bare too.
      if (auto* c = dynamic_cast<const CandyTile*>(t)) {
        seen.insert(c->type == CandyType::RandomCandy ? "random candy" : "fixed candy");
      } else if (auto* s = dynamic_cast<const SpecialCandyTile*>(t)) {
        const int v = static_cast<int>(s->type);
        // The limits are tested in rising order, so the first one that holds decides: 14 is not
        // below 12 but is below 18, which makes it wrapped.
        seen.insert(v < 6 ? "horizontal striped" : v < 12 ? "vertical striped" : v < 18 ? "wrapped" : "colour bomb");
      } else if (auto* b = dynamic_cast<const SpecialBlockTile*>(t)) {
        seen.insert("block " + EnumName(b->type));
      } else if (auto* k = dynamic_cast<const CollectableTile*>(t)) {
        seen.insert("collectable " + EnumName(k->type));
      } else if (dynamic_cast<const HoleTile*>(t) != nullptr) {
        seen.insert("hole");
      } else {
        seen.insert("bare");
      }
    }
    for (const auto& goal : level.goals) {
      if (dynamic_cast<const ReachScoreGoal*>(goal.get())) seen.insert("goal score");
      if (dynamic_cast<const CollectCandyGoal*>(goal.get())) seen.insert("goal candy");
      if (dynamic_cast<const CollectElementGoal*>(goal.get())) seen.insert("goal element");
      if (dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) seen.insert("goal block");
      if (dynamic_cast<const CollectCollectableGoal*>(goal.get())) seen.insert("goal collectable");
      if (dynamic_cast<const DestroyAllChocolateGoal*>(goal.get())) seen.insert("goal chocolate");
    }
    seen.insert("limit " + EnumName(level.limitType));
    for (const auto& [booster, on] : level.availableBoosters) {
      if (on) seen.insert("booster " + EnumName(booster));
    }
    // The award type counts only where the award is on; a level without one still has a value in
    // this member.
    if (level.awardSpecialCandies) seen.insert("award " + EnumName(level.awardedSpecialCandyType));
    if (level.width == 9 && level.height == 9) seen.insert("9x9");
  }
  const std::set<std::string> expected = {"null",
                                          "bare",
                                          "hole",
                                          "random candy",
                                          "fixed candy",
                                          "horizontal striped",
                                          "vertical striped",
                                          "wrapped",
                                          "colour bomb",
                                          "block Marshmallow",
                                          "block Chocolate",
                                          "block Unbreakable",
                                          "collectable Cherry",
                                          "collectable Watermelon",
                                          "element Honey",
                                          "element Ice",
                                          "element Syrup1",
                                          "element Syrup2",
                                          "goal score",
                                          "goal candy",
                                          "goal element",
                                          "goal block",
                                          "goal collectable",
                                          "goal chocolate",
                                          "limit Moves",
                                          "limit Time",
                                          "booster Lollipop",
                                          "booster Bomb",
                                          "booster Switch",
                                          "booster ColorBomb",
                                          "award Striped",
                                          "award Wrapped",
                                          "9x9"};
  // Only missing kinds fail. Kinds seen beyond the list pass, so a new one is not required until
  // it is added to expected.
  for (const std::string& kind : expected) EXPECT_TRUE(seen.count(kind)) << "no shipped level uses " << kind;
}

// Level 1 is played with the tutorial: counted in moves, cherries to earn
// spins, blue among the colours and the lollipop among the boosters (the slot
// machine's lessons need both), and a fixed layout whose blue and green swaps
// the two swipe lessons point at.
TEST(ShippedLevels, LevelOneSuitsTheTutorial) {
  BoardScene scene;
  GameBoard& board = scene.Build(std::make_shared<Level>(FileUtils::LoadJsonFile<Level>(LevelPath(1))));
  const Level& level = *board.level;
  EXPECT_EQ(level.limitType, LimitType::Moves);
  EXPECT_NE(std::find(level.availableColors.begin(), level.availableColors.end(), CandyColor::Blue),
            level.availableColors.end());
  // at throws if the lollipop has no entry, so a missing booster fails the test as well as one
  // switched off.
  EXPECT_TRUE(level.availableBoosters.at(BoosterType::Lollipop));
  int cherries = 0;
  for (const auto& entry : level.tiles) {
    const auto* candy = dynamic_cast<const CandyTile*>(entry.get());
    // candy is null for the other entries, such as cherries and holes, which pass; only a candy of
    // random colour is refused.
    EXPECT_FALSE(candy != nullptr && candy->type == CandyType::RandomCandy) << "level 1 is laid out by hand";
    const auto* k = dynamic_cast<const CollectableTile*>(entry.get());
    cherries += k != nullptr && k->type == CollectableType::Cherry;
  }
  EXPECT_GE(cherries, 2);

  // Both orders are tried, so the result does not depend on which tile the board stored first.
  // Both cells must hold a tile, as their handles are taken straight away.
  auto hasSwap = [&board](int ax, int ay, int bx, int by) {
    const GameBoard::Swap wanted(board.GetTile(ax, ay)->Handle(), board.GetTile(bx, by)->Handle());
    const GameBoard::Swap reversed(board.GetTile(bx, by)->Handle(), board.GetTile(ax, ay)->Handle());
    return std::find_if(board.possibleSwaps.begin(), board.possibleSwaps.end(), [&](const GameBoard::Swap& s) {
             return s == wanted || s == reversed;
           }) != board.possibleSwaps.end();
  };
  // Rows are counted from the top, so moving up from (2, 3) leads to (2, 2).
  EXPECT_EQ(board.CandyAt(2, 3)->color, CandyColor::Blue);
  EXPECT_TRUE(hasSwap(2, 3, 2, 2));  // blue up: b b b on row 2
  EXPECT_EQ(board.CandyAt(4, 6)->color, CandyColor::Green);
  EXPECT_TRUE(hasSwap(4, 6, 4, 5));  // green up: g g g on row 5
}

}  // namespace
}  // namespace board_test
