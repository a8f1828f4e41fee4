// Which tiles a level's reels may show and how likely each is to win: the
// computed entries, the per-level file and its faults, the shipped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "engine/core/resources.h"
#include "game/core/game_configuration.h"
#include "game/slotmachine/slot_configuration.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

using SlotMachine::Configuration::BuildPossibleTiles;
using SlotMachine::Configuration::ReadSlotMachineLevelConfiguration;
using SlotMachine::Configuration::SlotMachineLevelConfiguration;

// Turns a level's goals, boosters and chances into the list of reel entries and compares that list
// as short text. Config supplies the general chances; an optional level record overrides the ones
// it sets, and ReadSlotMachineLevelConfiguration produces such a record from a JSON file, or
// nothing. Entries come in the order goals, boosters, candies, and the expected strings depend on
// that order. The file tests point the shared resource root at a temporary folder and put it back
// afterwards, while captured log lines show whether a fault was reported.
GameConfiguration Config(float overall, float goal, float booster, int coins = 40) {
  GameConfiguration c;
  c.slotMachineOverallChance = overall;
  c.slotMachineGoalChance = goal;
  c.slotMachineBoosterChance = booster;
  c.slotMachineCoinsToWin = coins;
  return c;
}

// "r:0.1 i:0.1 L:0.05 ..." in the list's order.
std::string Describe(const std::vector<SlotTileConfiguration>& tiles) {
  std::string out;
  for (const auto& t : tiles) {
    char chance[32];
    // Three significant digits hide float rounding, so 0.5 / 6 prints as 0.0833 and the results
    // can be compared as text.
    std::snprintf(chance, sizeof chance, "%.3g", t.Chance);
    out += (out.empty() ? "" : " ") + NameOf(t.Tile.get()) + ":" + chance;
  }
  return out;
}

TEST(PossibleTiles, TheWorkedExampleGivesItsNumbers) {
  // Two goals (red candies, ice), two boosters, overall 0.6, goal 0.2, booster 0.1.
  const auto result = BuildPossibleTiles(
      nullptr, Config(0.6f, 0.2f, 0.1f), {CollectCandies(CandyColor::Red, 10), CollectElements(ElementType::Ice, 5)},
      {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}, {BoosterType::Switch, false}});
  // The goal chance splits into 0.2 / 2 = 0.1 each and the booster chance into 0.1 / 2 = 0.05
  // each. The rest, 0.6 - 0.2 - 0.1 = 0.3, goes to the five colours no goal asks for, 0.06 each.
  // Switch is marked false, so it gets no entry and takes no share.
  EXPECT_EQ(Describe(result.possibleTiles), "r:0.1 i:0.1 L:0.05 B:0.05 b:0.06 g:0.06 o:0.06 p:0.06 y:0.06");
  float sum = 0.0f;
  for (const auto& t : result.possibleTiles) sum += t.Chance;
  // Here each group has takers, so the entries add up to the overall chance. The AllColours case
  // below shows when they do not.
  EXPECT_NEAR(sum, 0.6f, 1e-5f);
  EXPECT_EQ(result.coinsToWin, 40);
}

struct ComputedCase {
  // Becomes the test's name suffix, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<std::shared_ptr<Goal>> goals;
  std::map<BoosterType, bool> boosters;
  const char* expected;
};

class ComputedEntries : public ::testing::TestWithParam<ComputedCase> {};

TEST_P(ComputedEntries, FollowTheGoalsAndBoosters) {
  const ComputedCase& c = GetParam();
  const auto result = BuildPossibleTiles(nullptr, Config(0.6f, 0.2f, 0.1f), c.goals, c.boosters);
  EXPECT_EQ(Describe(result.possibleTiles), c.expected);
}

// Candies share the overall chance minus what was really handed out. ScoreOnly has no goal tile,
// so (0.6 - 0.1) / 6 = 0.0833. In ScoreAndCherries the score goal halves the cherry's share to
// 0.1, and its unused half falls to the candies: again 0.5 / 6. BlocksAndHoney leaves 0.4 / 6 =
// 0.0667. AllColours gives 0.2 / 6 = 0.0333 each and sums to 0.2 only, because no plain candy is
// left to take the remainder.
INSTANTIATE_TEST_SUITE_P(Levels, ComputedEntries,
                         ::testing::Values(
                             // No collect goals: candies share overall - booster.
                             ComputedCase{"ScoreOnly",
                                          {ReachScore(1000)},
                                          {{BoosterType::Bomb, true}},
                                          "B:0.1 b:0.0833 g:0.0833 o:0.0833 p:0.0833 r:0.0833 y:0.0833"},
                             // A goal that gives no tile still takes its share of the goal chance.
                             ComputedCase{"ScoreAndCherries",
                                          {ReachScore(1000), CollectFruit(CollectableType::Cherry, 3)},
                                          {},
                                          "K:0.1 b:0.0833 g:0.0833 o:0.0833 p:0.0833 r:0.0833 y:0.0833"},
                             // Every colour asked for: no plain candy entries at all.
                             ComputedCase{"AllColours",
                                          {CollectCandies(CandyColor::Blue, 1), CollectCandies(CandyColor::Green, 1),
                                           CollectCandies(CandyColor::Orange, 1), CollectCandies(CandyColor::Purple, 1),
                                           CollectCandies(CandyColor::Red, 1), CollectCandies(CandyColor::Yellow, 1)},
                                          {},
                                          "b:0.0333 g:0.0333 o:0.0333 p:0.0333 r:0.0333 y:0.0333"},
                             ComputedCase{"BlocksAndHoney",
                                          {CollectBlocks(SpecialBlockType::Marshmallow, 4),
                                           CollectElements(ElementType::Honey, 4)},
                                          {{BoosterType::Lollipop, false}},
                                          "M:0.1 h:0.1 b:0.0667 g:0.0667 o:0.0667 p:0.0667 r:0.0667 y:0.0667"}),
                         [](const ::testing::TestParamInfo<ComputedCase>& info) { return info.param.name; });

TEST(PossibleTiles, ARecordWithOnlyOverallChanceTakesTheRestFromTheConfiguration) {
  SlotMachineLevelConfiguration record;
  // Fields left alone keep their unset value and fall back to the configuration. The candies
  // follow the record's overall chance: 0.9 - 0.2 - 0.1 = 0.6 over five colours is 0.12 each.
  record.OverallChance = 0.9f;
  const auto result = BuildPossibleTiles(&record, Config(0.6f, 0.2f, 0.1f, 55), {CollectCandies(CandyColor::Red, 3)},
                                         {{BoosterType::Lollipop, true}});
  EXPECT_EQ(result.coinsToWin, 55);
  EXPECT_FLOAT_EQ(result.overallChance, 0.9f);
  EXPECT_FLOAT_EQ(result.goalChance, 0.2f);
  EXPECT_FLOAT_EQ(result.boosterChance, 0.1f);
  EXPECT_EQ(Describe(result.possibleTiles), "r:0.2 L:0.1 b:0.12 g:0.12 o:0.12 p:0.12 y:0.12");
}

TEST(PossibleTiles, OverridesReplaceTheirGroupsAndKeepTheOrder) {
  SlotMachineLevelConfiguration record;
  record.CoinsToWin = 75;
  record.PossibleGoalsOverride = std::vector<SlotTileConfiguration>{{TileOf("K"), 0.3f}};
  // A list that is present but empty means no boosters at all, even though Lollipop is available.
  // Leaving the field unset would compute the entry instead.
  record.PossibleBoostersOverride = std::vector<SlotTileConfiguration>{};
  // Red is listed although a goal asks for it: the rule that skips goal colours applies to
  // computed candies, not to an override.
  record.PossibleCandiesOverride = std::vector<SlotTileConfiguration>{{TileOf("b"), 0.2f}, {TileOf("r"), 0.1f}};
  const auto result = BuildPossibleTiles(&record, Config(0.6f, 0.2f, 0.1f), {CollectCandies(CandyColor::Red, 3)},
                                         {{BoosterType::Lollipop, true}});
  EXPECT_EQ(result.coinsToWin, 75);
  EXPECT_EQ(Describe(result.possibleTiles), "K:0.3 b:0.2 r:0.1");
}

TEST(PossibleTiles, EntriesAReelCannotShowAreLeftOutAndMissingChancesNeverWin) {
  LogCapture log;
  SlotMachineLevelConfiguration record;
  // The first three entries have nothing to show: no tile, a hole and an empty element. The fourth
  // has a usable tile but carries -1, the value of a chance that was not given.
  record.PossibleGoalsOverride = std::vector<SlotTileConfiguration>{
      {nullptr, 0.1f}, {std::make_shared<HoleTile>(), 0.1f}, {Element(ElementType::None), 0.1f}, {TileOf("h"), -1.0f}};
  record.PossibleBoostersOverride = std::vector<SlotTileConfiguration>{};
  record.PossibleCandiesOverride = std::vector<SlotTileConfiguration>{{TileOf("g"), 0.3f}};
  // The last argument only names the source in warnings; the record is passed in directly and no
  // file is read.
  const auto result = BuildPossibleTiles(&record, Config(0.6f, 0.2f, 0.1f), {}, {}, "Slotmachines/77");
  // The entry without a chance stays in the list at 0, so it can appear but not win. The 0.3 is
  // kept as written and not stretched to the overall 0.6.
  EXPECT_EQ(Describe(result.possibleTiles), "h:0 g:0.3");
  // The fourth entry is kept, yet it is reported like the three that are dropped.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Slotmachines/77: possible tile"), 4);
}

// --- the per-level file ------------------------------------------------------------

class SlotFiles : public ::testing::Test {
 protected:
  SlotFiles() {
    // Saved before SetRoot replaces it, because the root is shared with the other tests in this
    // process.
    oldRoot_ = engine::Resources::Root();
    // The process id keeps test programs that run at the same time out of each other's folder.
    root_ = std::filesystem::temp_directory_path() / ("slot_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "Slotmachines");
    engine::Resources::SetRoot(root_);
  }
  ~SlotFiles() override {
    // Restored before the folder is deleted, so the root does not point at a removed directory.
    engine::Resources::SetRoot(oldRoot_);
    std::filesystem::remove_all(root_);
  }
  void Write(int level, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is fully written
    // before a test reads it back.
    std::ofstream(root_ / "Slotmachines" / (std::to_string(level) + ".json")) << text;
  }
  std::filesystem::path root_;
  std::filesystem::path oldRoot_;
  LogCapture log;
};

TEST_F(SlotFiles, AMissingFileMeansNoRecordAndNoComplaint) {
  EXPECT_FALSE(ReadSlotMachineLevelConfiguration(5).has_value());
  // No file is an ordinary case. The empty log is what tells it apart from a broken file, which
  // also gives no record.
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SlotFiles, AFileReadsWithTypedTiles) {
  // Two tiles name their class with $type and set that class's own member. The last one has no
  // $type and gives only an element, which still yields a usable tile.
  Write(7, R"({
    "OverallChance": 0.5,
    "PossibleBoostersOverride": [
      { "Tile": { "$type": "SlotMachine.Tiles.BoosterLevelTile", "BoosterType": "Switch" }, "Chance": 0.1 } ],
    "PossibleCandiesOverride": [
      { "Tile": { "$type": "Tessel.Game.Common.CandyTile", "type": "PurpleCandy" }, "Chance": 0.2 },
      { "Tile": { "elementType": "Syrup2" }, "Chance": 0.05 } ]
  })");
  const auto record = ReadSlotMachineLevelConfiguration(7);
  ASSERT_TRUE(record.has_value());
  // Keys absent from the file stay recognisable: -1 for numbers and an unset optional for lists.
  // BuildPossibleTiles relies on this to know what to take from the configuration.
  EXPECT_EQ(record->CoinsToWin, -1);
  EXPECT_FLOAT_EQ(record->OverallChance, 0.5f);
  EXPECT_FLOAT_EQ(record->GoalChance, -1.0f);
  EXPECT_FALSE(record->PossibleGoalsOverride.has_value());
  ASSERT_TRUE(record->PossibleCandiesOverride.has_value());
  const auto& candies = *record->PossibleCandiesOverride;
  ASSERT_EQ(candies.size(), 2u);
  EXPECT_EQ(NameOf(candies[0].Tile.get()), "p");
  EXPECT_EQ(candies[1].Tile->elementType, ElementType::Syrup2);
  // The cast succeeds only if $type really selected the derived class; a base tile would have lost
  // the booster type.
  const auto* booster =
      dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>((*record->PossibleBoostersOverride)[0].Tile.get());
  ASSERT_NE(booster, nullptr);
  EXPECT_EQ(booster->BoosterType, BoosterType::Switch);
  EXPECT_TRUE(log.lines.empty());
}

struct BrokenFile {
  const char* name;
  const char* text;
  // Either the offending name or the slash-separated path to the bad value.
  const char* problem;  // part of the logged line
};

// SlotFiles already derives from Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class BrokenSlotFiles : public SlotFiles, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenSlotFiles, FallBackToTheConfigurationWithALineNamingTheFault) {
  Write(9, GetParam().text);
  // One fault discards the whole record, including entries that were fine, so a level does not run
  // on half a file.
  EXPECT_FALSE(ReadSlotMachineLevelConfiguration(9).has_value());
  // Exactly one warning, and it must name the file. The next check requires the same single line
  // to point at the fault as well.
  ASSERT_EQ(log.Count(engine::LogLevel::Warning, "Slotmachines/9"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, GetParam().problem), 1) << log.lines.back().text;
}

// Chances outside 0 to 1 and negative coins are refused on reading, not clamped. List positions in
// the path count from zero: in EntryChanceAboveOne the first candy is valid and the second has
// chance 2, hence /PossibleCandiesOverride/1/Chance.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenSlotFiles,
    ::testing::Values(
        BrokenFile{"NotJson", "{ \"OverallChance\": ", "Slotmachines/9"},
        BrokenFile{"UnknownKey", R"({ "OverallChanse": 0.5 })", "OverallChanse"},
        BrokenFile{"WrongType", R"({ "CoinsToWin": "many" })", "/CoinsToWin"},
        BrokenFile{"NegativeCoins", R"({ "CoinsToWin": -5 })", "/CoinsToWin"},
        BrokenFile{"OverallChanceAboveOne", R"({ "OverallChance": 1.5 })", "/OverallChance"},
        BrokenFile{"NegativeGoalChance", R"({ "GoalChance": -0.2 })", "/GoalChance"},
        BrokenFile{"BoosterChanceAboveOne", R"({ "BoosterChance": 3 })", "/BoosterChance"},
        BrokenFile{
            "EntryChanceAboveOne",
            R"({ "PossibleCandiesOverride": [ { "Tile": { "$type": "Tessel.Game.Common.CandyTile", "type": "RedCandy" }, "Chance": 0.1 },
                        { "Tile": { "$type": "Tessel.Game.Common.CandyTile", "type": "BlueCandy" }, "Chance": 2 } ] })",
            "/PossibleCandiesOverride/1/Chance"},
        BrokenFile{"UnknownTileClass",
                   R"({ "PossibleGoalsOverride": [ { "Tile": { "$type": "Nope.Tile" }, "Chance": 1 } ] })",
                   "Nope.Tile"},
        BrokenFile{
            "UnknownMember",
            R"({ "PossibleCandiesOverride": [ { "Tile": { "$type": "Tessel.Game.Common.CandyTile", "type": "PinkCandy" } } ] })",
            "PinkCandy"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

// --- the shipped files ---------------------------------------------------------------

TEST(ShippedSlotFiles, EveryFileReadsAndLevelOneSuitsTheTutorial) {
  LogCapture log;
  const std::filesystem::path dir = engine::Resources::Root() / "Slotmachines";
  // Stops here if the folder or level 1 is absent, since the directory iterator below would throw
  // on a missing folder.
  ASSERT_TRUE(std::filesystem::exists(dir / "1.json"));
  int files = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (file.path().extension() != ".json") continue;
    ++files;
    // The file name has to start with its level number; stoi throws on other names and so fails
    // the test.
    const int level = std::stoi(file.path().stem().string());
    const auto record = ReadSlotMachineLevelConfiguration(level);
    ASSERT_TRUE(record.has_value()) << file.path();
    // Each builds a list a reel can show, with chances that fit in one draw.
    const auto result = BuildPossibleTiles(&*record, Config(0.55f, 0.2f, 0.1f), {}, {});
    EXPECT_GE(result.possibleTiles.size(), 3u) << file.path();
    float sum = 0.0f;
    for (const auto& t : result.possibleTiles) sum += t.Chance;
    // A sum above 1 would leave the last entries partly or wholly out of reach of a single draw.
    EXPECT_LE(sum, 1.0f) << file.path();
  }
  EXPECT_GE(files, 1);
  // Checked after the loop, so a warning from any shipped file fails the test, including one about
  // a dropped entry.
  EXPECT_TRUE(log.lines.empty());

  // Level 1's goals and boosters as its level file gives them.
  const auto record = ReadSlotMachineLevelConfiguration(1);
  const auto result =
      BuildPossibleTiles(&*record, Config(0.55f, 0.2f, 0.1f), {CollectFruit(CollectableType::Cherry, 2)},
                         {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}});
  // Only presence is checked, not order or chance, so level 1 can be rebalanced without touching
  // this test as long as both tiles remain.
  bool blue = false;
  bool lollipop = false;
  for (const auto& t : result.possibleTiles) {
    blue = blue || NameOf(t.Tile.get()) == "b";
    lollipop = lollipop || NameOf(t.Tile.get()) == "L";
  }
  EXPECT_TRUE(blue);
  EXPECT_TRUE(lollipop);
}

}  // namespace
}  // namespace slot_test
