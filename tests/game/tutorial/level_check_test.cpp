// The check that a level and its slot settings can carry the tutorial: the
// shipped level 1 passes; each thing a lesson needs, taken away, is named; and
// the level scene refuses to start the tutorial on a machine that lacks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/level.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/slotmachine/slot_configuration.h"
#include "game/tutorial/tutorial_level_check.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace tutorial_test {
namespace {

using SlotMachine::Configuration::SlotMachineLevelConfiguration;
using SlotMachine::Configuration::SlotTileConfiguration;
using Tessel::Core::FileUtils;
using Tessel::Game::Common::BoosterType;
using Tessel::Game::Common::CandyTile;
using Tessel::Game::Common::CandyType;
using Tessel::Game::Common::Level;

// Loads level 1 and its slot settings into a Shipped value, runs CheckTutorialLevel on it and
// joins the returned faults into one text; no faults means that the level suits. A Breakage alters
// a freshly loaded Shipped, and the parameterized test looks for its phrase among the faults. The
// configuration manager is reset before a Shipped is checked, because Check reads the
// configuration from that shared instance. The last test goes through the level scene instead: it
// writes a slot file, starts the level and reads the refusal from the logged errors and the
// untouched prefs.
struct Shipped {
  Level level = FileUtils::LoadJsonFile<Level>(Tessel::Game::Common::LevelPath(1));
  std::optional<SlotMachineLevelConfiguration> slot = SlotMachine::Configuration::ReadSlotMachineLevelConfiguration(1);
  int reels = Tutorial::kTutorialReels;

  [[nodiscard]] std::vector<std::string> Check() const {
    return Tutorial::CheckTutorialLevel(level, slot, *::Game::GameConfigManager::Instance().Configuration(), reels);
  }
  void SetCandy(int x, int y, CandyType type) {
    // Cells are stored row by row, so in a level 9 cells wide (2, 3) would be index 2 + 3 * 9 =
    // 29. The index is not checked, so x and y must lie inside the level.
    auto candy = std::make_shared<CandyTile>();
    candy->type = type;
    level.tiles[static_cast<std::size_t>(x + y * level.width)] = candy;
  }
};

SlotTileConfiguration Entry(std::shared_ptr<Tessel::Game::Common::LevelTile> tile) {
  SlotTileConfiguration e;
  e.Tile = std::move(tile);
  // The entries share one chance, so the breakages built from them differ only in the tile.
  e.Chance = 0.1f;
  return e;
}

std::shared_ptr<CandyTile> Candy(CandyType type) {
  auto c = std::make_shared<CandyTile>();
  c->type = type;
  return c;
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  // One fault a line, so an empty list gives an empty text.
  for (const auto& f : faults) all += f + "\n";
  return all;
}

TEST(TutorialLevelCheck, TheShippedLevelOneSuits) {
  ::Game::GameConfigManager::ResetInstance();
  const Shipped shipped;
  // Comparing the text, not just its emptiness, makes a failure print the faults.
  EXPECT_EQ(Joined(shipped.Check()), "");
}

struct Breakage {
  // Also becomes the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  std::function<void(Shipped&)> change;
  const char* named;  // part of the fault's text
};

class TutorialLevelBreakageTest : public ::testing::TestWithParam<Breakage> {};

TEST_P(TutorialLevelBreakageTest, IsRefusedWithAClearReason) {
  ::Game::GameConfigManager::ResetInstance();
  Shipped s;
  GetParam().change(s);
  const std::vector<std::string> faults = s.Check();
  ASSERT_FALSE(faults.empty());
  // Looks for a part of the text only, so one change may cause further faults beside the named
  // one.
  EXPECT_NE(Joined(faults).find(GetParam().named), std::string::npos) << Joined(faults);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialLevelBreakageTest,
    ::testing::Values(
        Breakage{"NoBlueOnTheReels",
                 [](Shipped& s) { s.slot->PossibleCandiesOverride = {{Entry(Candy(CandyType::RedCandy))}}; },
                 "no blue candy"},
        Breakage{"NoLollipopOnTheReels",
                 [](Shipped& s) {
                   // The override still offers a booster, only not the lollipop, so it is the
                   // missing kind that is reported and not an empty list.
                   auto bomb = std::make_shared<SlotMachine::Tiles::BoosterLevelTile>();
                   bomb->BoosterType = BoosterType::Bomb;
                   s.slot->PossibleBoostersOverride = {{Entry(bomb)}};
                 },
                 "no lollipop booster"},
        Breakage{"LollipopNotOffered", [](Shipped& s) { s.level.availableBoosters[BoosterType::Lollipop] = false; },
                 "does not offer the Lollipop"},
        Breakage{"ThreeReels", [](Shipped& s) { s.reels = 3; }, "needs 4 reels, it has 3"},
        Breakage{"FingerOnARedCandy", [](Shipped& s) { s.SetCandy(2, 3, CandyType::RedCandy); },
                 "points at (2, 3), which holds no blue candy"},
        Breakage{"GreenLineBroken", [](Shipped& s) { s.SetCandy(3, 5, CandyType::YellowCandy); },
                 "hold 2 green candies"},
        Breakage{"SwipeMakesNoLine", [](Shipped& s) { s.SetCandy(1, 2, CandyType::YellowCandy); },
                 "up one cell makes no line of three"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return info.param.name; });

// A machine without the blue candy: the tutorial stays away, and says why.
TEST_F(TutorialTest, AMachineThatCannotPayTheLessonsKeepsTheTutorialAway) {
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // when StartLevelOne reads the level's settings.
  std::ofstream(resources / "Slotmachines" / "1.json") << R"({
    "PossibleCandiesOverride": [ { "Tile": { "$type": "Tessel.Game.Common.CandyTile", "type": "RedCandy" }, "Chance": 0.1 } ]
  })";
  std::vector<std::string> errors;
  // The sink holds a reference to the local errors list, so the old sink must be back before this
  // function returns. For that reason no ASSERT may stand between the two SetLogSink calls: its
  // early return would leave the reference dangling.
  engine::LogSink old = engine::SetLogSink([&errors](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 3);
  StartLevelOne();
  RunFor(1.0);
  engine::SetLogSink(std::move(old));
  EXPECT_FALSE(Manager()->Running());
  // Neither the spins nor the played flag may change, so a later start still counts as a first
  // play.
  EXPECT_EQ(Spins(), 3);
  EXPECT_FALSE(engine::Prefs::HasKey(Tessel::Game::Common::PrefKeys::kTutorialPlayed));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("no blue candy"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace tutorial_test
