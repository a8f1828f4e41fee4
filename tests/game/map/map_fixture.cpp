/*
 * Sets up and takes down the state a map test runs in, and writes the level files it plays. The
 * constructor seeds the shuffle, then sets the screen, clock and resource folder, and only then
 * registers the scenes and writes levels 1 to 5; the destructor undoes what would outlive the
 * test. The level writers replace files under `resources`, so a test writes its levels and
 * preferences first and opens a scene after. The openers load a scene by name, run two frames and
 * look its controller up by type.
 */
#include "tests/game/map/map_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/core/resources.h"
#include "engine/render/screen.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/list_shuffle.h"
#include "game/core/game_config_manager.h"
#include "game/core/popup.h"
#include "game/map/home_scene.h"
#include "game/map/level_scene.h"
#include "game/map/map_scenes.h"

namespace map_test {

namespace {

// The constants in map_fixture.h repeat these numbers, so change both together. kDailyCoins has a
// 0 where a day gives no coins: the third entry here is a Lollipop, so kDailyCoins[2] is 0.
constexpr const char* kConfiguration = R"({
  "maxLives": 5, "timeToNextLife": 1800, "livesRefillCost": 100, "initialCoins": 500,
  "numExtraMoves": 5, "extraMovesCost": 120, "extraMovesCostIncrement": 60,
  "defaultTileScore": 10, "defaultZoomLevel": 1.15, "defaultCanvasScalingMatch": 0.5,
  "slotMachineMaxSpins": 5,
  "iapItemsSpinsAndCoins": [
    { "storeId": "com.tessel.quillmoor.welcomepack1", "numQuantity": 1500, "optionalNumQuantity": 20,
      "discount": 60, "mostPopular": false, "bestValue": true, "iapIcon": "Large" }
  ],
  "dailyBonus": [
    { "type": "Coins1", "amount": 10 }, { "type": "Coins2", "amount": 20 }, { "type": "Lollipop", "amount": 2 },
    { "type": "Coins4", "amount": 40 }, { "type": "Spins", "amount": 3 }, { "type": "Coins5", "amount": 60 },
    { "type": "Coins6", "amount": 70 }
  ],
  "spinWheelCost": 100, "spinWheelCostIncrement": 50,
  "spinWheelItems": [
    { "type": "Coins1", "amount": 10 }, { "type": "Lives", "amount": 1 }, { "type": "Lollipop", "amount": 1 },
    { "type": "Bomb", "amount": 2 }, { "type": "Switch", "amount": 3 }, { "type": "ColorBomb", "amount": 4 },
    { "type": "Spins", "amount": 5 }, { "type": "Coins6", "amount": 500 }
  ]
})";

}  // namespace

// std::tm counts years from 1900 and months from 0, so Noon(2024, 3, 5) stores 124, 2 and 5.
engine::WallClock::TimePoint Noon(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  // Leaves it to mktime whether daylight saving applies that day; a 0 would move noon by an hour
  // on summer dates where it does.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

MapTest::MapTest() {
  // The end-to-end cases play levels: chocolate spreads through the shuffle's
  // own generator, seeded here as the world seeds the rest.
  Tessel::Core::ListShuffle::Seed(1234);
  // The drawing tests give their painter this same size, so a ScreenRect position is also a pixel
  // position in the picture.
  engine::Screen::SetSize(540, 960);
  engine::Screen::ClearSafeArea();
  // Tests that store "03/05/2024" as the last day played mean this day, and "03/04/2024" the day
  // before.
  SetNow(Noon(2024, 3, 5));
  // Read before UseResources gets the test's folder, so the destructor has the old root to go back
  // to.
  previousRoot = engine::Resources::Root();
  resources = scene_test::SharedResources(previousRoot, "tessel-map-resources",
                                          {"art", "sounds", "music", "fonts", "map", "store"});
  scene_test::UseResources(resources, kConfiguration);
  Tessel::Game::Scenes::RegisterMapScenes();
  // Needs `resources`, which is set above.
  WriteLevels(5);
}

// The configuration manager, resource root and wall clock are reached through static calls and
// outlive the fixture; left alone, a later test in the process would meet this one's folder and
// stopped clock.
MapTest::~MapTest() {
  ::Game::GameConfigManager::ResetInstance();
  engine::Resources::SetRoot(previousRoot);
  engine::WallClock::UseSystem();
}

// Files with the same id are overwritten and higher ones stay: WriteLevels(8) after the
// constructor rewrites 1 to 5 and adds 6 to 8.
void MapTest::WriteLevels(int last) {
  for (int id = 1; id <= last; ++id) {
    std::ofstream out(resources / "Levels" / (std::to_string(id) + ".json"));
    std::string tiles;
    for (int i = 0; i < 25; ++i) {
      // 25 tiles fill the 5 x 5 grid; the comma goes before each but the first, since JSON allows
      // none at the end.
      tiles += std::string(i ? "," : "") + R"({"$type": "Tessel.Game.Common.CandyTile", "type": "RandomCandy"})";
    }
    out << R"({"id": )" << id << R"(, "width": 5, "height": 5, "tiles": [)" << tiles
        << R"(], "limitType": "Moves", "limit": 20, "goals": [],)"
        << R"( "availableColors": ["Blue", "Green", "Orange", "Red", "Yellow"], "score1": 10, "score2": 20,)"
        << R"( "score3": 30000, "awardSpecialCandies": false, "awardedSpecialCandyType": "Striped",)"
        << R"( "collectableChance": 0, "availableBoosters": {"Lollipop": true, "Bomb": true, "Switch": true,)"
        << R"( "ColorBomb": true}})";
  }
}

// No three alike stand in line before the swap. After it the first row starts with three reds,
// while the blue that moves down makes only pairs, so the swap matches exactly the three the goal
// asks for.
void MapTest::WriteSwapLevel(int id) {
  // One swap of (2, 0) with (2, 1) lines up three reds: the goal.
  const char* rows[] = {
      "RedCandy RedCandy BlueCandy GreenCandy YellowCandy", "GreenCandy BlueCandy RedCandy YellowCandy GreenCandy",
      "YellowCandy GreenCandy BlueCandy RedCandy BlueCandy", "BlueCandy YellowCandy GreenCandy BlueCandy YellowCandy",
      "GreenCandy BlueCandy YellowCandy GreenCandy RedCandy"};
  std::string tiles;
  for (const char* row : rows) {
    std::string r = row;
    std::size_t at = 0;
    while (at < r.size()) {
      const std::size_t end = r.find(' ', at);
      // Without a further space `end` is npos and the rest of the row is the last word. In the
      // first row `at` goes from 0 to 9, past "RedCandy" and its space.
      const std::string type = r.substr(at, end == std::string::npos ? std::string::npos : end - at);
      tiles += std::string(tiles.empty() ? "" : ",") + R"({"$type": "Tessel.Game.Common.CandyTile", "type": ")" + type +
               R"("})";
      // The last word has to end the loop here: npos + 1 wraps round to 0 and would read the row
      // again without end.
      at = end == std::string::npos ? r.size() : end + 1;
    }
  }
  std::ofstream out(resources / "Levels" / (std::to_string(id) + ".json"));
  out << R"({"id": )" << id << R"(, "width": 5, "height": 5, "tiles": [)" << tiles
      << R"(], "limitType": "Moves", "limit": 20,)"
      << R"( "goals": [{"$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Red", "amount": 3}],)"
      << R"( "availableColors": ["Blue", "Green", "Orange", "Red", "Yellow"], "score1": 10, "score2": 20,)"
      << R"( "score3": 30000, "awardSpecialCandies": false, "awardedSpecialCandyType": "Striped",)"
      << R"( "collectableChance": 0, "availableBoosters": {"Lollipop": true, "Bomb": true, "Switch": true,)"
      << R"( "ColorBomb": true}})";
}

// Removing a level that has no file is no error.
void MapTest::RemoveLevel(int level) {
  std::filesystem::remove(resources / "Levels" / (std::to_string(level) + ".json"));
}

void MapTest::Load(std::string_view scene) {
  hw.world().LoadScene(std::string(scene));
  Frame(2);
}

Tessel::Game::Scenes::LevelScene* MapTest::OpenMap() {
  Load(Tessel::Game::Scenes::kLevelScene);
  return Find<Tessel::Game::Scenes::LevelScene>();
}

Tessel::Game::Scenes::HomeScene* MapTest::OpenHome() {
  Load(Tessel::Game::Scenes::kHomeScene);
  return Find<Tessel::Game::Scenes::HomeScene>();
}

// Looked up again at each call, so it follows a change of scene; InPopup starts from it.
Tessel::Core::BaseScene* MapTest::Scene() { return hw.world().FindObjectOfType<Tessel::Core::BaseScene>(); }

}  // namespace map_test
