/*
 * Pins down the JSON reader and writer on two record types, Level and Settings: the exact text
 * written, what input may leave out, and the path and wording of errors. One reference level text
 * is read, checked through a character board, and written back for comparison. Round-trip tests
 * write a value, read it and write it again, since equal text covers fields that are awkward to
 * compare one by one. Read errors are tested from tables: a helper turns the thrown error into a
 * value, and a shared loop compares its path and part of its message. Write errors go through a
 * similar table at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/json/json.h"
#include "tests/engine/json/level_records.h"

namespace {

using namespace jsontest;
using engine::json::JsonError;
using engine::json::Read;
using engine::json::Write;

// One character a cell, row by row from the top: the level as a player sees it.
//   r red candy  ? random candy  C chocolate  # hole  - bare tile  . null
std::string Board(const Level& level) {
  std::string rows;
  for (int y = 0; y < level.height; ++y) {
    for (int x = 0; x < level.width; ++x) {
      // Tiles are stored row by row, so in a level 3 wide the cell x=1, y=1 is tile 4. A list
      // shorter than width times height makes at() throw, so it is not read past its end.
      const LevelTile* tile = level.tiles.at(static_cast<std::size_t>(x + y * level.width)).get();
      char c = '.';
      // A cast of a null pointer gives null, so an empty cell falls through each branch and keeps
      // the dot. A bare tile must be tested last, because the subclasses are non-null LevelTile
      // pointers too. Candies other than red and random show as c, and blocks other than chocolate
      // as B.
      if (auto* candy = dynamic_cast<const CandyTile*>(tile)) {
        c = candy->type == CandyType::RedCandy ? 'r' : candy->type == CandyType::RandomCandy ? '?' : 'c';
      } else if (auto* block = dynamic_cast<const SpecialBlockTile*>(tile)) {
        c = block->type == SpecialBlockType::Chocolate ? 'C' : 'B';
      } else if (dynamic_cast<const HoleTile*>(tile) != nullptr) {
        c = '#';
      } else if (tile != nullptr) {
        c = '-';
      }
      rows += c;
    }
    rows += '\n';
  }
  return rows;
}

// The written form, exactly: "$type" first and only where the class differs
// from the declared one, null entries kept, enum-keyed dictionary by name.
const char* const kLevelText = R"({
  "id": 12,
  "width": 3,
  "height": 2,
  "tiles": [
    {
      "$type": "Tessel.Game.Common.CandyTile",
      "elementType": "Ice",
      "type": "RedCandy"
    },
    null,
    {
      "$type": "Tessel.Game.Common.HoleTile",
      "elementType": "None"
    },
    {
      "elementType": "Honey"
    },
    {
      "$type": "Tessel.Game.Common.SpecialBlockTile",
      "elementType": "None",
      "type": "Chocolate"
    },
    {
      "$type": "Tessel.Game.Common.CandyTile",
      "elementType": "None",
      "type": "RandomCandy"
    }
  ],
  "limitType": "Time",
  "limit": 90,
  "goals": [
    {
      "$type": "Tessel.Game.Common.ReachScoreGoal",
      "score": 5000
    },
    {
      "$type": "Tessel.Game.Common.CollectCandyGoal",
      "amount": 20,
      "candyType": "Purple"
    },
    {
      "$type": "Tessel.Game.Common.DestroyAllChocolateGoal"
    }
  ],
  "availableColors": [
    "Blue",
    "Red",
    "Purple"
  ],
  "awardSpecialCandies": true,
  "availableBoosters": {
    "Lollipop": true,
    "Bomb": false,
    "ColorBomb": true
  }
}
)";

TEST(JsonLevelTest, ReadsTypedTilesNullsGoalsAndBoosterDictionary) {
  // The second argument is only a label for error messages; the text itself is passed in directly.
  const Level level = Read<Level>(kLevelText, "Levels/12");

  // The top row is red candy, null, hole; the bottom row is a bare honey tile, chocolate, random
  // candy. The element types do not show on the board, so they are checked separately below.
  EXPECT_EQ(Board(level),
            "r.#\n"
            "-C?\n");
  EXPECT_EQ(level.tiles[0]->elementType, ElementType::Ice);
  EXPECT_EQ(level.tiles[3]->elementType, ElementType::Honey);
  EXPECT_EQ(level.limitType, LimitType::Time);
  EXPECT_EQ(level.limit, 90);

  // Stops the test here on a wrong count, because the lines below index the list up to 2.
  ASSERT_EQ(level.goals.size(), 3u);
  auto* score = dynamic_cast<const ReachScoreGoal*>(level.goals[0].get());
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->score, 5000);
  auto* collect = dynamic_cast<const CollectCandyGoal*>(level.goals[1].get());
  ASSERT_NE(collect, nullptr);
  EXPECT_EQ(collect->amount, 20);  // from the middle class AmountGoal
  EXPECT_EQ(collect->candyType, CandyColor::Purple);
  EXPECT_NE(dynamic_cast<const DestroyAllChocolateGoal*>(level.goals[2].get()), nullptr);

  EXPECT_EQ(level.availableColors, (std::vector<CandyColor>{CandyColor::Blue, CandyColor::Red, CandyColor::Purple}));
  EXPECT_EQ(level.availableBoosters,
            (std::map<BoosterType, bool>{
                {BoosterType::Lollipop, true}, {BoosterType::Bomb, false}, {BoosterType::ColorBomb, true}}));
}

// Compares the whole text, so key order, indentation and the final line break are fixed as well.
TEST(JsonLevelTest, WritingBackGivesTheSameText) { EXPECT_EQ(Write(Read<Level>(kLevelText, "Levels/12")), kLevelText); }

TEST(JsonLevelTest, HandWrittenLevelInAnyKeyOrderReadsTheSame) {
  // Hand-edited files put "$type" anywhere, leave keys out and use compact form.
  const Level level = Read<Level>(R"({"tiles": [
      {"type": "RedCandy", "$type": "Tessel.Game.Common.CandyTile", "elementType": "Ice"}, null,
      {"$type": "Tessel.Game.Common.HoleTile"},
      {"elementType": "Honey"}, {"$type": "Tessel.Game.Common.SpecialBlockTile", "type": "Chocolate"},
      {"$type": "Tessel.Game.Common.CandyTile", "type": "RandomCandy"}],
    "height": 2, "width": 3})",
                                  "Levels/3");
  // The tiles come before width and height in this text, and the board still matches the one from
  // the reference level.
  EXPECT_EQ(Board(level),
            "r.#\n"
            "-C?\n");
  // This hole gave no elementType, so it keeps the value its constructor set.
  EXPECT_EQ(level.tiles[2]->elementType, ElementType::None);
  EXPECT_TRUE(level.goals.empty());
}

TEST(JsonLevelTest, LevelBuiltInCodeRoundTrips) {
  Level level;
  level.width = 2;
  level.height = 1;
  auto candy = std::make_shared<CandyTile>();
  candy->type = CandyType::YellowCandy;
  candy->elementType = ElementType::Syrup2;
  // Pairs a subclass with a plain LevelTile, so one entry needs a type tag and the other must come
  // back without one.
  level.tiles = {candy, std::make_shared<LevelTile>()};
  auto goal = std::make_shared<CollectCandyGoal>();
  goal->amount = 7;
  goal->candyType = CandyColor::Orange;
  level.goals = {goal, nullptr};
  level.availableBoosters = {{BoosterType::Switch, true}};

  const std::string text = Write(level);
  const Level back = Read<Level>(text, "written");
  // The tile and goal lists hold pointers, which would compare by address, so the two levels are
  // compared as text.
  EXPECT_EQ(Write(back), text);
  auto* tile = dynamic_cast<const CandyTile*>(back.tiles[0].get());
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->type, CandyType::YellowCandy);
  EXPECT_EQ(tile->elementType, ElementType::Syrup2);
  // typeid on the object gives its exact class. A dynamic_cast to LevelTile would succeed for a
  // subclass too.
  EXPECT_EQ(typeid(*back.tiles[1]), typeid(LevelTile));
  EXPECT_EQ(back.goals[1], nullptr);
  EXPECT_EQ(back.availableBoosters, level.availableBoosters);
}

TEST(JsonSettingsTest, EveryFieldKindRoundTrips) {
  Settings s;
  s.maxLives = -5;
  s.savedAt = std::numeric_limits<std::int64_t>::min();
  // 0.1f widened to double would print as 0.10000000149011612. The text check below makes sure the
  // writer uses the float's own shortest digits.
  s.zoom = 0.1f;
  // Has no exact binary or short decimal form, so the exact comparison after reading fails if the
  // writer drops digits that matter.
  s.ratio = 1.0 / 3.0;
  // The literal is split because a hex escape takes as many hex digits as follow it: joined up,
  // the e would become part of \x9F.
  s.label =
      "Gr\xC3\xBC\xC3\x9F"
      "e \"quoted\" \\ / \n\t";
  s.dailyBonus = {{CandyColor::Yellow, 1}};
  s.boosterCost = {{BoosterType::Bomb, 250}};
  // Slash and tilde have a special meaning in JSON Pointer paths, but as dictionary keys they must
  // survive unchanged, and so must an empty key.
  s.named = {{"a/b", 1}, {"~x", 2}, {"", 3}};
  // A stored zero must stay distinct from an optional with no value, which is written as null.
  s.limitOverride = 0;
  s.welcome = BonusItem(CandyColor::Green, 9);
  s.shared = std::make_shared<BonusItem>(CandyColor::Red, 4);
  s.favourite = std::make_shared<CandyTile>();
  s.favourite->type = CandyType::GreenCandy;
  auto block = std::make_shared<SpecialBlockTile>();
  block->type = SpecialBlockType::Unbreakable;
  s.spare = block;
  // Covers an empty inner list between two filled ones and the largest int.
  s.grid = {{1, 2}, {}, {std::numeric_limits<int>::max()}};
  s.flags = {true, false, true};

  const std::string text = Write(s);
  EXPECT_NE(text.find("\"zoom\": 0.1,"), std::string::npos) << "floats are written in their shortest form\n" << text;
  // favourite holds exactly its declared class, so it needs no tag. The tag written for spare
  // names a different class and does not match this search.
  EXPECT_EQ(text.find("$type\": \"Tessel.Game.Common.CandyTile"), std::string::npos)
      << "a CandyTile declared as CandyTile carries no tag";

  const Settings back = Read<Settings>(text, "game_configuration");
  EXPECT_EQ(back.maxLives, s.maxLives);
  EXPECT_EQ(back.savedAt, s.savedAt);
  EXPECT_EQ(back.zoom, s.zoom);
  EXPECT_EQ(back.ratio, s.ratio);
  EXPECT_EQ(back.label, s.label);
  EXPECT_EQ(back.dailyBonus, s.dailyBonus);
  EXPECT_EQ(back.boosterCost, s.boosterCost);
  EXPECT_EQ(back.named, s.named);
  EXPECT_EQ(back.limitOverride, s.limitOverride);
  EXPECT_EQ(back.welcome, s.welcome);
  ASSERT_NE(back.shared, nullptr);
  // Compares the objects and not the pointers, because reading creates a new object.
  EXPECT_EQ(*back.shared, *s.shared);
  ASSERT_NE(back.favourite, nullptr);
  EXPECT_EQ(back.favourite->type, CandyType::GreenCandy);
  auto* spare = dynamic_cast<const SpecialBlockTile*>(back.spare.get());
  ASSERT_NE(spare, nullptr);
  EXPECT_EQ(spare->type, SpecialBlockType::Unbreakable);
  EXPECT_EQ(back.grid, s.grid);
  EXPECT_EQ(back.flags, s.flags);
  EXPECT_EQ(Write(back), text);
}

TEST(JsonSettingsTest, EmptyOptionalAndPointersWriteNullAndReadBack) {
  Settings s;
  // Both fields start out filled, so the read below has something to clear. An explicit null
  // empties them, whereas a missing key would leave them alone.
  s.limitOverride = 3;
  s.shared = std::make_shared<BonusItem>();
  const std::string text = Write(Settings{});
  EXPECT_NE(text.find("\"limitOverride\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"spare\": null"), std::string::npos) << text;
  engine::json::ReadInto(s, text, "game_configuration");
  EXPECT_FALSE(s.limitOverride.has_value());
  EXPECT_EQ(s.shared, nullptr);
}

TEST(JsonSettingsTest, MissingKeysKeepConstructorValues) {
  const Settings defaults;
  // Three texts, from no keys at all to a scalar with a dictionary. None of them names the fields
  // checked below, so those must match a freshly built Settings.
  for (const char* text : {"{}", R"({"maxLives": 5})", R"({"maxLives": 5, "named": {"x": 1}})"}) {
    SCOPED_TRACE(text);
    const Settings s = Read<Settings>(text, "game_configuration");
    EXPECT_EQ(s.spinBonus, 1);
    EXPECT_EQ(s.dailyBonus, defaults.dailyBonus);
    EXPECT_EQ(s.boosterCost, defaults.boosterCost);
    EXPECT_EQ(s.zoom, 0.0f);
    EXPECT_FALSE(s.limitOverride.has_value());
  }
}

TEST(JsonSettingsTest, AGivenListOrDictionaryReplacesTheDefaultWhole) {
  const Settings s = Read<Settings>(R"({"dailyBonus": [{"amount": 7}], "boosterCost": {"Bomb": 5}})", "cfg");
  // The new entry has no colour and takes Blue from BonusItem itself; nothing is merged in from
  // the default list.
  EXPECT_EQ(s.dailyBonus, (std::vector<BonusItem>{{CandyColor::Blue, 7}}));
  EXPECT_EQ(s.boosterCost, (std::map<BoosterType, int>{{BoosterType::Bomb, 5}}));
}

TEST(JsonSettingsTest, ReadIntoKeepsMissingKeysAndChangesNothingOnError) {
  Settings s;
  s.maxLives = 8;
  s.label = "kept";
  engine::json::ReadInto(s, R"({"spinBonus": 4})", "cfg");
  EXPECT_EQ(s.maxLives, 8);
  EXPECT_EQ(s.label, "kept");
  EXPECT_EQ(s.spinBonus, 4);

  // maxLives and label are valid and stand before the bad spinBonus. Reading straight into s would
  // already have changed them when the error came up, so the result must be applied only once the
  // whole text has been read.
  EXPECT_THROW(engine::json::ReadInto(s, R"({"maxLives": 1, "label": "new", "spinBonus": "x"})", "cfg"), JsonError);
  EXPECT_EQ(s.maxLives, 8);
  EXPECT_EQ(s.label, "kept");
  EXPECT_EQ(s.spinBonus, 4);
}

TEST(JsonErrorTest, MessageNamesResourcePathAndProblem) {
  try {
    (void)Read<Level>(R"({"tiles": [null, {"elementType": "Lava"}]})", "Levels/12");
    FAIL() << "no error";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.Resource(), "Levels/12");
    // The path counts entries from 0 and includes nulls, so the object after the null is entry 1.
    EXPECT_EQ(e.Path(), "/tiles/1/elementType");
    EXPECT_EQ(e.Problem(), "unknown ElementType member \"Lava\"");
    // The full message is the resource, the path and the problem, joined by a colon and a space.
    EXPECT_STREQ(e.what(), "Levels/12: /tiles/1/elementType: unknown ElementType member \"Lava\"");
  }
}

struct ErrorCase {
  const char* text;
  // Must match in full. An empty path stands for the document as a whole, as with text that does
  // not parse.
  const char* path;
  const char* problem;  // a fragment of the problem
};

// Takes the reader as a plain function pointer, so one loop serves tables for different record
// types. The trace names the input text, which tells the failing row apart from the others.
void ExpectErrors(const std::vector<ErrorCase>& cases, JsonError (*read)(const char*)) {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    const JsonError e = read(c.text);
    EXPECT_EQ(e.Path(), c.path);
    EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
  }
}

template <class T>
JsonError ErrorOf(const char* text) {
  try {
    (void)Read<T>(text, "test");
  } catch (const JsonError& e) {
    return e;
  }
  return JsonError("", "(none)", "no error");
}

// The suite setup runs once before the first test here, so the outcome does not depend on whether
// another test has already read a level.
class JsonLevelErrorTest : public ::testing::Test {
 protected:
  // Both families in use, as in a running game, so a goal's name is a known
  // class in the tile list rather than an unknown one.
  static void SetUpTestSuite() { (void)Read<Level>(kLevelText, "Levels/12"); }
};

// The rows go from text that does not parse, through unknown keys, enum names and type tags, to
// numbers and containers. Enum names are case-sensitive, so none is refused where None is valid. A
// type tag must be the full name of a concrete class that fits the declared one, and its absence
// is an error only where the declared class is abstract.
TEST_F(JsonLevelErrorTest, EachKindOfErrorNamesItsPath) {
  // The width rows sit just outside the int range: 2147483648 is one above the maximum and
  // -2147483649 one below the minimum. 1e10 is a whole number but too large, while 1.5 fails for
  // not being whole.
  ExpectErrors(
      {
          {R"({"id": 1,})", "", "invalid JSON"},
          {"", "", "invalid JSON"},
          {"{} {}", "", "invalid JSON"},
          {"[]", "", "expected an object, got an array"},
          {R"({"colour": 1})", "/colour", "unknown key \"colour\""},
          {R"({"tiles": [null, {"$type": "Tessel.Game.Common.CandyTile", "colour": "Red"}]})", "/tiles/1/colour",
           "unknown key \"colour\" in Tessel.Game.Common.CandyTile"},
          {R"({"tiles": [{"$type": "Tessel.Game.Common.HoleTile", "type": "RedCandy"}]})", "/tiles/0/type",
           "unknown key \"type\" in Tessel.Game.Common.HoleTile"},
          {R"({"tiles": [{"elementType": "Lava"}]})", "/tiles/0/elementType", "unknown ElementType member \"Lava\""},
          {R"({"tiles": [{"elementType": "none"}]})", "/tiles/0/elementType", "unknown ElementType member \"none\""},
          {R"({"limitType": 1})", "/limitType", "expected a string naming a LimitType member, got 1"},
          {R"({"tiles": [{"$type": "Tessel.Game.Common.CandyTle"}]})", "/tiles/0/$type",
           "unknown \"$type\" \"Tessel.Game.Common.CandyTle\""},
          {R"({"tiles": [{"$type": "CandyTile"}]})", "/tiles/0/$type", "unknown \"$type\""},
          {R"({"tiles": [{"$type": "Tessel.Game.Common.ReachScoreGoal"}]})", "/tiles/0/$type",
           "\"Tessel.Game.Common.ReachScoreGoal\" is not a subclass of Tessel.Game.Common.LevelTile"},
          {R"({"tiles": [{"$type": 3}]})", "/tiles/0/$type", "expected a string, got 3"},
          {R"({"goals": [{"score": 3}]})", "/goals/0", "missing \"$type\": Tessel.Game.Common.Goal is abstract"},
          {R"({"goals": [{"$type": "Tessel.Game.Common.AmountGoal"}]})", "/goals/0/$type", "is abstract"},
          {R"({"goals": [{"$type": "Tessel.Game.Common.ReachScoreGoal", "amount": 3}]})", "/goals/0/amount",
           "unknown key \"amount\""},
          {R"({"goals": [{"$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Pink"}]})",
           "/goals/0/candyType", "unknown CandyColor member \"Pink\""},
          {R"({"width": 2147483648})", "/width", "2147483648 is out of range (-2147483648 to 2147483647)"},
          {R"({"width": -2147483649})", "/width", "out of range"},
          {R"({"width": 1e10})", "/width", "out of range"},
          {R"({"width": 1.5})", "/width", "expected an integer, got 1.5"},
          {R"({"width": "9"})", "/width", "expected an integer, got a string"},
          {R"({"width": null})", "/width", "expected an integer, got null"},
          {R"({"awardSpecialCandies": 1})", "/awardSpecialCandies", "expected a boolean, got 1"},
          {R"({"tiles": {}})", "/tiles", "expected an array, got an object"},
          {R"({"tiles": [3]})", "/tiles/0", "expected an object, got 3"},
          {R"({"availableBoosters": {"Hammer": true}})", "/availableBoosters/Hammer",
           "unknown BoosterType member \"Hammer\""},
          {R"({"availableBoosters": {"Bomb": "yes"}})", "/availableBoosters/Bomb", "expected a boolean, got a string"},
          {R"({"availableBoosters": []})", "/availableBoosters", "expected an object, got an array"},
          {R"({"availableColors": ["Blue", null]})", "/availableColors/1",
           "expected a string naming a CandyColor member, got null"},
      },
      &ErrorOf<Level>);
}

// A field declared as CandyTile refuses both a sibling class and its own base class. BonusItem
// takes no type tag at all, so in shared the tag counts as an unknown key.
TEST(JsonSettingsErrorTest, EachKindOfErrorNamesItsPath) {
  // 1e39 fits a double but exceeds the float maximum of about 3.4e38, so it fails at its field.
  // 1e400 exceeds even a double, so the parser rejects it and the path is empty. In paths, keys
  // are escaped as in JSON Pointer: a/b becomes a~1b and m~n becomes m~0n.
  ExpectErrors(
      {
          {R"({"favourite": {"$type": "Tessel.Game.Common.HoleTile"}})", "/favourite/$type",
           "\"Tessel.Game.Common.HoleTile\" is not a subclass of Tessel.Game.Common.CandyTile"},
          {R"({"favourite": {"$type": "Tessel.Game.Common.LevelTile"}})", "/favourite/$type",
           "is not a subclass of Tessel.Game.Common.CandyTile"},
          {R"({"zoom": 1e39})", "/zoom", "out of range for float"},
          {R"({"zoom": "0.5"})", "/zoom", "expected a number, got a string"},
          {R"({"savedAt": 9223372036854775808})", "/savedAt", "out of range"},
          {R"({"savedAt": 1e19})", "/savedAt", "out of range"},
          // Read as a double, this one would land exactly on the int64 minimum.
          {R"({"savedAt": -9223372036854775809})", "/savedAt", "out of range"},
          {R"({"ratio": 1e400})", "", "invalid JSON: number overflow"},
          {R"({"named": {"a/b": "x"}})", "/named/a~1b", "expected an integer, got a string"},
          {R"({"named": {"m~n": true}})", "/named/m~0n", "expected an integer, got a boolean"},
          {R"({"label": null})", "/label", "expected a string, got null"},
          {R"({"dailyBonus": [{"color": "Red"}, {"colour": "Red"}]})", "/dailyBonus/1/colour", "unknown key"},
          {R"({"grid": [[1], [2, "x"]]})", "/grid/1/1", "expected an integer"},
          {R"({"shared": {"$type": "Tessel.Game.Common.CandyTile"}})", "/shared/$type", "unknown key \"$type\""},
          {R"({"welcome": 3})", "/welcome", "expected an object, got 3"},
          {R"({"flags": [true, 0]})", "/flags/1", "expected a boolean, got 0"},
      },
      &ErrorOf<Settings>);
}

// A tile class the family does not list.
struct StrayTile : LevelTile {};

TEST(JsonWriteErrorTest, UnwritableValuesNameTheirPath) {
  Level level;
  // The null in front is valid and puts the stray tile at entry 1, which the expected path has to
  // show.
  level.tiles = {nullptr, std::make_shared<StrayTile>()};
  Settings notFinite;
  notFinite.zoom = std::numeric_limits<float>::infinity();
  Settings badEnum;
  // The cast makes an enum value that has no name, so the writer has nothing to put in the text
  // and must report the number.
  badEnum.dailyBonus = {{static_cast<CandyColor>(42), 1}};
  Settings badKey;
  badKey.boosterCost = {{static_cast<BoosterType>(-1), 1}};
  Settings badText;
  badText.named = {{"x", 1}};
  // 0xC3 opens a two-byte UTF-8 sequence, and the string ends before the second byte.
  badText.label = "\xC3";

  struct Case {
    // Both writers share one signature so that a single table can hold them; each ignores the
    // argument it does not write. In the level row the settings pointer is therefore just a
    // filler.
    std::string (*write)(const Level&, const Settings&);
    const Settings* settings;
    const char* path;
    const char* problem;
  };
  auto writeLevel = [](const Level& l, const Settings&) { return Write(l, "Levels/1"); };
  auto writeSettings = [](const Level&, const Settings& s) { return Write(s, "cfg"); };
  // A bad value is reported at its own field, but a bad dictionary key only at the dictionary,
  // because a key without a name cannot be added to the path.
  const Case cases[] = {
      {writeLevel, &badText, "/tiles/1", "is not registered in its family"},
      {writeSettings, &notFinite, "/zoom", "not finite"},
      {writeSettings, &badEnum, "/dailyBonus/0/color", "42 is not a CandyColor member"},
      {writeSettings, &badKey, "/boosterCost", "-1 is not a BoosterType member"},
      {writeSettings, &badText, "/label", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      (void)c.write(level, *c.settings);
      // Records the failure and carries on, so the remaining rows still run; FAIL would return
      // from the test.
      ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
      EXPECT_EQ(e.Path(), c.path);
      EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
