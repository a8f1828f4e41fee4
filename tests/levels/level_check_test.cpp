// The level checker on small bad levels written as text grids, on every
// shipped level, and as the tessel_levels command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/levels/level_check.h"
#include "engine/testing/run_command.h"
#include "engine/testing/temp_folder.h"

namespace {

using nlohmann::json;
using tessel_levels::Checker;
using tessel_levels::Problem;

// Builds level JSON from short text grids, with or without a deliberate fault, and checks which
// problems the level checker reports. Cell turns one token into a tile, LevelOf sets the tiles
// into an otherwise complete level, and Goal makes replacement goals. The fixture writes the
// result, and a slot file where a test wants one, into a temporary folder. Three tests pass the
// level's path to Checker and read the problems it returns; the last runs the command line program
// and goes by its exit code and output.
const std::string NS = "Tessel.Game.Common.";

// One cell token: ? random, r g b o p y candies, b- b| b+ specials, * colour
// bomb, M C U blocks, K W fruit, . empty, _ bare layer, # hole; ":h" ":i" ":s"
// ":S" lay honey, ice, syrup, double syrup under it.
json Cell(const std::string& token) {
  // Without a colon this is npos, so substr takes the whole token as the kind and the element
  // stays None. With one, "?:h" splits into kind "?" and element Honey.
  const std::size_t colon = token.find(':');
  const std::string kind = token.substr(0, colon);
  std::string element = "None";
  if (colon != std::string::npos) {
    const char e = token[colon + 1];
    element = e == 'h' ? "Honey" : e == 'i' ? "Ice" : e == 's' ? "Syrup1" : "Syrup2";
  }
  const std::map<char, std::string> colours = {{'b', "Blue"},   {'g', "Green"}, {'o', "Orange"},
                                               {'p', "Purple"}, {'r', "Red"},   {'y', "Yellow"}};
  // An empty cell is a JSON null, while a bare layer is an object without $type. Both still take
  // up one entry in the tiles list, which keeps the later indices right.
  if (kind == ".") return nullptr;
  if (kind == "_") return {{"elementType", element}};
  if (kind == "#") return {{"$type", NS + "HoleTile"}, {"elementType", element}};
  if (kind == "?") return {{"$type", NS + "CandyTile"}, {"elementType", element}, {"type", "RandomCandy"}};
  if (kind == "*") return {{"$type", NS + "SpecialCandyTile"}, {"elementType", element}, {"type", "ColorBomb"}};
  if (kind == "M" || kind == "C" || kind == "U") {
    return {{"$type", NS + "SpecialBlockTile"},
            {"elementType", element},
            {"type", kind == "M"   ? "Marshmallow"
                     : kind == "C" ? "Chocolate"
                                   : "Unbreakable"}};
  }
  if (kind == "K" || kind == "W") {
    return {
        {"$type", NS + "CollectableTile"}, {"elementType", element}, {"type", kind == "K" ? "Cherry" : "Watermelon"}};
  }
  if (kind.size() == 2) {
    // A second character other than - or | means wrapped. "r-" gives RedCandyHorizontalStriped and
    // "r+" gives RedCandyWrapped.
    const std::string suffix = kind[1] == '-' ? "HorizontalStriped" : kind[1] == '|' ? "VerticalStriped" : "Wrapped";
    return {
        {"$type", NS + "SpecialCandyTile"}, {"elementType", element}, {"type", colours.at(kind[0]) + "Candy" + suffix}};
  }
  // An unknown letter makes colours.at throw std::out_of_range, so a mistyped grid stops the test
  // instead of producing an odd tile.
  return {{"$type", NS + "CandyTile"}, {"elementType", element}, {"type", colours.at(kind[0]) + "Candy"}};
}

// A playable level on the grid; the case then breaks what it tests.
json LevelOf(int id, const std::string& grid) {
  std::istringstream lines(grid);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    // Blank lines are dropped, so a raw string may start and end with a line break without adding
    // a row to the height.
    if (!row.empty()) rows.push_back(row);
  }
  // Tiles are stored row by row from the top, so the cell at column x, row y has index y * width +
  // x. The expected /tiles/N paths in the tests count this way.
  json tiles = json::array();
  for (const auto& row : rows) {
    for (const auto& t : row) tiles.push_back(Cell(t));
  }
  // The width comes from the first row alone, so a grid needs rows of equal length. Purple is left
  // out of the available colours, and one of the cases below depends on that.
  return {{"id", id},
          {"width", rows.at(0).size()},
          {"height", rows.size()},
          {"tiles", tiles},
          {"limitType", "Moves"},
          {"limit", 20},
          {"goals", json::array({{{"$type", NS + "ReachScoreGoal"}, {"score", 3000}}})},
          {"availableColors", {"Blue", "Green", "Orange", "Red", "Yellow"}},
          {"score1", 3000},
          {"score2", 5000},
          {"score3", 7000},
          {"awardSpecialCandies", true},
          {"awardedSpecialCandyType", "Striped"},
          {"collectableChance", 0},
          {"availableBoosters", {{"Lollipop", true}, {"Bomb", true}, {"Switch", false}, {"ColorBomb", false}}}};
}

// Six by six random cells, 36 tiles in all. With no fixed candy or block on it, a case using this
// board gets its fault from the change it makes.
const char kOpen[] = R"(
  ? ? ? ? ? ?
  ? ? ? ? ? ?
  ? ? ? ? ? ?
  ? ? ? ? ? ?
  ? ? ? ? ? ?
  ? ? ? ? ? ?
)";

// The fields come in by value, so adding $type changes only this copy. A goal without fields of
// its own passes json::object().
json Goal(const std::string& kind, json fields) {
  fields["$type"] = NS + kind;
  return fields;
}

// Level n lives in Levels/n.json and its slot settings in Slotmachines/n.json under the same
// folder. The tests give the checker only the level's path, yet expect problems on the slot file
// too, so this layout must stay.
class LevelCheckTest : public ::testing::Test {
 protected:
  LevelCheckTest() {
    std::filesystem::create_directories(dir / "Levels");
    std::filesystem::create_directories(dir / "Slotmachines");
  }

  std::string Write(const std::string& folder, int n, const std::string& text) {
    const std::filesystem::path p = dir / folder / (std::to_string(n) + ".json");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // checker or the command opens the file. An earlier file of the same number is overwritten.
    std::ofstream(p) << text;
    return p.string();
  }

  // Must stay declared before dir, which is initialised from it; the constructor body then uses
  // dir.
  engine::testing::TempFolder temp{"tessel-levels-test"};
  const std::filesystem::path dir = temp.path();
};

TEST_F(LevelCheckTest, EachKindOfProblemIsNamedWithItsFileAndJsonPath) {
  struct Case {
    const char* what;
    std::function<json()> level;
    std::string slot;   // slot settings, "" for none
    bool inSlotFile;    // the problem is reported on the slot file
    std::string path;   // expected JSON path
    std::string words;  // expected in the message
  };
  // Wraps a grid and a change into a function that builds a fresh level when called, so no case
  // sees another's edits. The grid is captured as a bare pointer, so it has to be a string that
  // outlives the table, such as a literal or kOpen.
  const auto with = [](const char* grid, const std::function<void(json&)>& change) {
    return [grid, change] {
      json l = LevelOf(5, grid);
      change(l);
      return l;
    };
  };
  const auto none = [](json&) {};
  // The index in a path follows from the grid: in a board four wide, a block at column 1, row 1 is
  // /tiles/5. Likewise, a colour pushed after the five defaults is /availableColors/5.
  const std::vector<Case> cases = {
      {"an unknown tile class", with(kOpen, [](json& l) { l["tiles"][3]["$type"] = NS + "Candy"; }), "", false,
       "/tiles/3/$type", "Tessel.Game.Common.Candy"},
      {"a tiles list of the wrong length", with(kOpen, [](json& l) { l["tiles"].erase(0); }), "", false, "/tiles",
       "entries"},
      {"the id of another level", with(kOpen, [](json& l) { l["id"] = 6; }), "", false, "/id", "level 5"},
      {"star scores that do not rise", with(kOpen, [](json& l) { l["score3"] = 5000; }), "", false, "/score3",
       "above score2"},
      {"a colour listed twice", with(kOpen, [](json& l) { l["availableColors"].push_back("Blue"); }), "", false,
       "/availableColors/5", "twice"},
      {"no goal", with(kOpen, [](json& l) { l["goals"] = json::array(); }), "", false, "/goals", "no goal"},
      {"more honey asked than laid",
       with("? ?:h ? ?\n? ?:h ? ?\n? ? ? ?\n? ? ? ?",
            [](json& l) {
              // The grid lays honey under two cells, one less than the three asked for.
              l["goals"] = {Goal("CollectElementGoal", {{"elementType", "Honey"}, {"amount", 3}})};
            }),
       "", false, "/goals/0/amount", "the board has 2"},
      {"a colour that never drops",
       with(kOpen,
            [](json& l) {
              l["goals"] = {Goal("CollectCandyGoal", {{"candyType", "Purple"}, {"amount", 10}})};
            }),
       "", false, "/goals/0/candyType", "Purple"},
      {"unbreakable blocks to collect",
       with(kOpen,
            [](json& l) {
              // The fault expected is the kind of block, not the amount, though this board has no
              // block at all.
              l["goals"] = {Goal("CollectSpecialBlockGoal", {{"specialBlockType", "Unbreakable"}, {"amount", 1}})};
            }),
       "", false, "/goals/0/specialBlockType", "never destroyed"},
      {"chocolate to destroy on a board without it",
       with(kOpen, [](json& l) { l["goals"] = {Goal("DestroyAllChocolateGoal", json::object())}; }), "", false,
       "/goals/0", "no chocolate"},
      {"a cherry behind an unbreakable block", with("? K ? ?\n? ? ? ?\n? U ? ?\n? ? ? ?\n? ? ? ?", none), "", false,
       "/tiles/1", "cannot fall past"},
      {"cells under an unbreakable block", with("? ? ? ?\n? U ? ?\n? ? ? ?\n? ? ? ?", none), "", false, "/tiles/5",
       "never refill"},
      {"a line placed by hand", with("r r r ?\n? ? ? ?\n? ? ? ?\n? ? ? ?", none), "", false, "/tiles/0",
       "starts with a line"},
      {"a fixed board with no move", with("r g b\ng b r\nb r g", none), "", false, "/tiles", "no swap"},
      {"a slot file that does not read", with(kOpen, none), R"({"CoinsToWin": "many"})", true, "/CoinsToWin", ""},
      {"a booster the level hides", with(kOpen, none),
       R"({"PossibleBoostersOverride": [{"Tile": {"$type": "SlotMachine.Tiles.BoosterLevelTile", "BoosterType": "Switch"}, "Chance": 0.1}]})",
       true, "/PossibleBoostersOverride/0/Tile", "hides"},
      {"a reel tile that cannot stand on a reel", with(kOpen, none),
       R"({"PossibleGoalsOverride": [{"Tile": {"$type": "Tessel.Game.Common.HoleTile"}, "Chance": 0.1}]})", true,
       "/PossibleGoalsOverride/0/Tile", "reel"},
      {"chances over one", with(kOpen, none), R"({"OverallChance": 1.5})", true, "/OverallChance", "0 to 1"},
      {"goal and booster chances above the overall one",
       with(kOpen,
            [](json& l) {
              // Goal and booster chances add up to 0.4 against an overall 0.2, which would leave
              // -0.2 for the rest.
              l["goals"] = {Goal("CollectCandyGoal", {{"candyType", "Red"}, {"amount", 10}})};
            }),
       R"({"OverallChance": 0.2, "GoalChance": 0.3, "BoosterChance": 0.1})", true, "/OverallChance", "negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string level = Write("Levels", 5, c.level().dump(1));
    const std::filesystem::path slotPath = dir / "Slotmachines" / "5.json";
    // The cases share one folder, so the slot file of the previous case has to go first. Removing
    // a file that is not there is no error.
    std::filesystem::remove(slotPath);
    if (!c.slot.empty()) Write("Slotmachines", 5, c.slot);
    Checker checker;
    const std::vector<Problem> problems = checker.CheckFile(level);
    bool found = false;
    std::string all;
    for (const Problem& p : problems) {
      all += tessel_levels::Describe(p) + "\n";
      const std::string file = c.inSlotFile ? slotPath.string() : level;
      // File, path and words must all match in the same problem. Other problems beside it do not
      // fail the case; they are only listed if it fails.
      if (p.file == file && p.path == c.path && p.message.find(c.words) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "expected " << c.path << " \"" << c.words << "\", got:\n" << all;
  }
}

TEST_F(LevelCheckTest, TheTutorialLevelNeedsABlueCandyAndALollipopOnTheReels) {
  // Level 1 without its own slot settings and without the lollipop: the reels
  // offer no lollipop and the bar has no lollipop button to lift.
  json l = LevelOf(1, "b g r y\ny b y b\ng r g r\nb y b y\nr g r g");
  l["availableBoosters"]["Lollipop"] = false;
  // Blue is taken out here and the reels' candy override lists only red, so neither source offers
  // a blue candy.
  l["availableColors"] = {"Green", "Orange", "Red", "Yellow"};
  const std::string level = Write("Levels", 1, l.dump(1));
  Write(
      "Slotmachines", 1,
      R"({"PossibleCandiesOverride": [{"Tile": {"$type": "Tessel.Game.Common.CandyTile", "type": "RedCandy"}, "Chance": 0.3}]})");
  Checker checker;
  std::string all;
  for (const Problem& p : checker.CheckFile(level)) all += tessel_levels::Describe(p) + "\n";
  // The tutorial's own check speaks: the slot file is named for the reels' faults.
  const std::string slot = (dir / "Slotmachines" / "1.json").string();
  // Describe writes file, JSON path and message joined by ": ". The path "/" stands for the slot
  // file as a whole.
  EXPECT_NE(all.find(slot + ": /: the slot machine's possible tiles have no blue candy"), std::string::npos) << all;
  EXPECT_NE(all.find("no lollipop booster"), std::string::npos) << all;
  EXPECT_NE(all.find(level + ": /availableBoosters/Lollipop: "), std::string::npos) << all;
  // The small fixed board must also fail a swipe step, and that fault belongs to the level file's
  // tiles.
  EXPECT_NE(all.find(level + ": /tiles: SwipeTutorialStep"), std::string::npos) << all;
}

TEST_F(LevelCheckTest, AGoodLevelHasNoProblem) {
  // The block sits in the bottom row, with no cells under it to starve, and in another column than
  // the cherry, whose way down stays open.
  json l = LevelOf(5, "? ?:h ? ?\n? ?:i ? ?\n? K ? ?\n? ? ? ?\nU ? ? ?");
  l["goals"] = {Goal("CollectElementGoal", {{"elementType", "Honey"}, {"amount", 1}}),
                Goal("CollectCollectableGoal", {{"collectableType", "Cherry"}, {"amount", 2}})};
  const std::string level = Write("Levels", 5, l.dump(1));
  Write("Slotmachines", 5, R"({"CoinsToWin": 40, "GoalChance": 0.2})");
  Checker checker;
  std::string all;
  for (const Problem& p : checker.CheckFile(level)) all += tessel_levels::Describe(p) + "\n";
  EXPECT_EQ(all, "");
}

// Runs tessel_levels; the exit code and what it wrote.
std::pair<int, std::string> Levels(const std::string& args) {
  // The program's path is quoted here, but args goes to the shell as it is, so callers quote their
  // own paths. Error output is merged in, so the tests find a message on either stream.
  return engine::testing::RunCommand(std::string("'") + TESSEL_LEVELS_PATH + "' " + args + " 2>&1");
}

TEST_F(LevelCheckTest, EveryShippedLevelPassesAndTheCommandTellsByItsExitCode) {
  const auto [code, out] = Levels("check --resources '" + std::string(TESSEL_RESOURCES) + "'");
  EXPECT_EQ(code, 0) << out;
  // The leading space matters: without it "10 problems" would match as well.
  EXPECT_NE(out.find(" 0 problems"), std::string::npos) << out;

  json bad = LevelOf(5, kOpen);
  // Below the default score1 of 3000, so the stars no longer rise.
  bad["score2"] = 1000;
  const std::string broken = Write("Levels", 5, bad.dump());
  const std::string good = Write("Levels", 6, LevelOf(6, kOpen).dump());
  const auto [badCode, badOut] = Levels("check '" + good + "' '" + broken + "'");
  EXPECT_EQ(badCode, 1) << badOut;
  EXPECT_NE(badOut.find(broken + ": /score2: must be above score1"), std::string::npos) << badOut;
  // Searching for the path with its colon looks for a problem line about the good file, which must
  // not share the blame for the broken one.
  EXPECT_EQ(badOut.find(good + ":"), std::string::npos) << badOut;

  // Arguments the command cannot work with give 2, apart from the 1 that means a level has
  // problems: no command, an unknown one, zero seeds and a folder that does not exist.
  for (const char* args : {"", "frobnicate", "check --seeds 0", "check --resources /nonexistent/folder"}) {
    EXPECT_EQ(Levels(args).first, 2) << args;
  }
}

}  // namespace
