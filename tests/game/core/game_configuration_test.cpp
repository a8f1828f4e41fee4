// The configuration record: the shipped file, defaults of missing fields,
// located errors, and the lookups.
#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "engine/core/resources.h"
#include "engine/json/json.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Common {
namespace {

// The resource name given here is the one BadConfiguration expects back from
// JsonError::Resource(), so the two strings must change together.
GameConfiguration ReadConfig(std::string_view text) {
  return engine::json::Read<GameConfiguration>(text, "game_configuration");
}

// A missing file is recorded as a failure but does not stop the test, because an ASSERT cannot be
// used in a function that returns a value. The "{}" then lets the caller go on with constructor
// defaults, so further failures in the same test may only follow from the first.
std::string ShippedText() {
  const auto text = engine::Resources::LoadText("game_configuration");
  EXPECT_TRUE(text.has_value()) << "resources/game_configuration.json is missing";
  return text.value_or("{}");
}

// --- the shipped file ----------------------------------------------------------------

TEST(ShippedConfiguration, LoadsWithoutError) { EXPECT_NO_THROW((void)ReadConfig(ShippedText())); }

TEST(ShippedConfiguration, GivesEveryField) {
  // Every key the record writes must be in the file, so no value silently falls
  // back to a constructor default.
  const auto written = nlohmann::json::parse(engine::json::Write(GameConfiguration{}));
  // Only top-level keys are compared. A field missing inside a list entry or a nested object is
  // not noticed here.
  const auto shipped = nlohmann::json::parse(ShippedText());
  for (const auto& [key, value] : written.items()) EXPECT_TRUE(shipped.contains(key)) << key;
}

TEST(ShippedConfiguration, IsPlayable) {
  const GameConfiguration c = ReadConfig(ShippedText());
  EXPECT_GT(c.maxLives, 0);
  EXPECT_GT(c.timeToNextLife, 0);
  EXPECT_GT(c.livesRefillCost, 0);
  // The starting coins must pay for at least one refill of lives.
  EXPECT_GE(c.initialCoins, c.livesRefillCost);
  EXPECT_GT(c.numExtraMoves, 0);
  EXPECT_GT(c.numExtraTime, 0);
  EXPECT_GT(c.defaultZoomLevel, 0.0f);
  EXPECT_GT(c.slotMachineMaxSpins, 0);
  EXPECT_GE(c.dailyBonus.size(), 7u);
  EXPECT_GE(c.spinWheelItems.size(), 8u);
  // The booster tables are maps, so a size of 4 means four different boosters, the same number as
  // in the constructor defaults.
  EXPECT_EQ(c.ingameBoosterCost.size(), 4u);
  EXPECT_EQ(c.ingameBoosterAmount.size(), 4u);
  // Slot-machine shares of the overall chance.
  EXPECT_GT(c.slotMachineOverallChance, 0.0f);
  EXPECT_LE(c.slotMachineOverallChance, 1.0f);
  // Goal and booster chances are parts of the overall chance, not further chances on top of it.
  // With an overall chance of 0.5, shares of 0.25 and 0.25 just pass.
  EXPECT_LE(c.slotMachineGoalChance + c.slotMachineBoosterChance, c.slotMachineOverallChance);
  // The cast from a running number needs the TileScoreType values to run from 0 without gaps. A
  // kind added to the enum and its count is then checked here without a change to the test.
  for (int k = 0; k < kEnumCount<TileScoreType>; ++k) {
    const auto kind = static_cast<TileScoreType>(k);
    EXPECT_GT(c.GetTileScoreOfKind(kind), 0) << EnumName(kind);
  }
}

TEST(ShippedConfiguration, SellsDistinctPacksAndTheWelcomePack) {
  const GameConfiguration c = ReadConfig(ShippedText());
  // One set serves all three lists, so a store id used once under Coin and once under Spin fails
  // just as a repeat within one list does. insert() gives false in second for an id already
  // present.
  std::set<std::string> ids;
  for (IapType type : {IapType::Coin, IapType::Spin, IapType::CoinAndSpin}) {
    EXPECT_FALSE(c.GetIapItems(type).empty()) << EnumName(type);
    for (const IapItem& item : c.GetIapItems(type)) {
      EXPECT_TRUE(ids.insert(item.storeId).second) << "duplicate store id " << item.storeId;
      EXPECT_GT(item.numQuantity, 0) << item.storeId;
    }
  }
  const IapItem* welcome = c.FindIapItem(IapType::CoinAndSpin, PrefKeys::kWelcomePackStoreId);
  // This has to be an ASSERT: the lines below dereference the pointer, and FindIapItem returns
  // null when no item matches.
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->storeId.ends_with("welcomepack1"));
  EXPECT_GT(welcome->optionalNumQuantity, 0);
}

// --- missing fields and errors -------------------------------------------------------

TEST(ConfigurationDefaults, EmptyObjectKeepsConstructorValues) {
  // Reading starts from a constructed record and overwrites only what the text names. The values
  // below are therefore the constructor's own: zero for some numbers, but 1, 100 and whole prize
  // lists elsewhere.
  const GameConfiguration c = ReadConfig("{}");
  EXPECT_EQ(c.maxLives, 0);
  EXPECT_EQ(c.defaultTileScore, 0);
  EXPECT_TRUE(c.scoreOverrides.empty());
  EXPECT_EQ(c.spinBonusFromCollectable, 1);
  const std::map<BoosterType, int> ones{
      {BoosterType::Lollipop, 1}, {BoosterType::Bomb, 1}, {BoosterType::Switch, 1}, {BoosterType::ColorBomb, 1}};
  const std::map<BoosterType, int> hundreds{{BoosterType::Lollipop, 100},
                                            {BoosterType::Bomb, 100},
                                            {BoosterType::Switch, 100},
                                            {BoosterType::ColorBomb, 100}};
  EXPECT_EQ(c.ingameBoosterAmount, ones);
  EXPECT_EQ(c.ingameBoosterCost, hundreds);
  using T = DailyBonusType;
  // Vectors compare by position, so the order of the days counts as well as their content. Coins3
  // stands there twice on purpose of the data, with 30 and then 40, so the type alone does not
  // identify a day.
  const std::vector<DailyBonusItem> days{{T::Coins1, 10}, {T::Coins2, 20},  {T::Coins3, 30}, {T::Coins3, 40},
                                         {T::Coins4, 50}, {T::Coins5, 100}, {T::Coins6, 300}};
  EXPECT_EQ(c.dailyBonus, days);
  const std::vector<SpinWheelItem> wheel{{T::Coins1, 10}, {T::Coins2, 20},  {T::Coins3, 30},  {T::Coins3, 40},
                                         {T::Coins4, 50}, {T::Coins5, 100}, {T::Coins6, 300}, {T::Coins6, 500}};
  EXPECT_EQ(c.spinWheelItems, wheel);
}

// A list in the text is neither appended to the default nor merged by index: the seven default
// days become the single one given. Fields left out are untouched, which is why the wheel still
// has eight entries.
TEST(ConfigurationDefaults, GivenListReplacesTheDefaultWhole) {
  const GameConfiguration c = ReadConfig(R"({"dailyBonus": [{"type": "Spins", "amount": 3}], "maxLives": 4})");
  ASSERT_EQ(c.dailyBonus.size(), 1u);
  EXPECT_EQ(c.dailyBonus[0], DailyBonusItem(DailyBonusType::Spins, 3));
  EXPECT_EQ(c.maxLives, 4);
  EXPECT_EQ(c.spinWheelItems.size(), 8u);
}

// The round trip compares texts rather than records. scoreOverrides holds shared pointers, and ==
// on those compares addresses, so two equal records read separately would look different. The last
// check needs the shipped file to hold at least one ElementScore, and shows that the concrete type
// is written beside its data; without it an override could not be read back.
TEST(ConfigurationDefaults, WrittenTextReadsBackEqual) {
  GameConfiguration c = ReadConfig(ShippedText());
  const std::string text = engine::json::Write(c);
  const GameConfiguration back = ReadConfig(text);
  EXPECT_EQ(engine::json::Write(back), text);
  EXPECT_NE(text.find("\"$type\": \"Tessel.Game.Common.ElementScore\""), std::string::npos);
}

struct BadConfigCase {
  const char* name;
  const char* text;
  // Empty when the text as a whole cannot be parsed, since there is then no element to point at.
  const char* path;  // JSON pointer the error must name
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BadConfigCase& c, std::ostream* os) { *os << c.name; }

class BadConfiguration : public ::testing::TestWithParam<BadConfigCase> {};

// Only JsonError is caught. An exception of another type leaves the test body, and GoogleTest
// reports that as a failure too.
TEST_P(BadConfiguration, FailsWithLocatedError) {
  try {
    (void)ReadConfig(GetParam().text);
    FAIL() << "read without error";
  } catch (const engine::json::JsonError& e) {
    EXPECT_EQ(e.Resource(), "game_configuration");
    EXPECT_EQ(e.Path(), GetParam().path) << e.what();
  }
}

// The pointer goes as deep as the fault allows. An unknown "$type" is located at that member,
// while an override lacking it can only be located at its list element, "/scoreOverrides/0". List
// positions count from 0. The last argument turns each name into part of the test's name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfiguration,
    ::testing::Values(
        BadConfigCase{"NotJson", "{\"maxLives\": ", ""},
        BadConfigCase{"UnknownField", R"({"maxLifes": 5})", "/maxLifes"},
        BadConfigCase{"WrongType", R"({"maxLives": "five"})", "/maxLives"},
        BadConfigCase{"UnknownBooster", R"({"ingameBoosterCost": {"Hammer": 10}})", "/ingameBoosterCost/Hammer"},
        BadConfigCase{"UnknownPrize", R"({"dailyBonus": [{"type": "Gems", "amount": 1}]})", "/dailyBonus/0/type"},
        BadConfigCase{"OverrideWithoutType", R"({"scoreOverrides": [{"type": "Ice", "score": 5}]})",
                      "/scoreOverrides/0"},
        BadConfigCase{"OverrideOfUnknownType",
                      R"({"scoreOverrides": [{"$type": "Tessel.Game.Common.ColorScore", "score": 5}]})",
                      "/scoreOverrides/0/$type"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- lookups -------------------------------------------------------------------------

// Stand-ins for the board's tiles: the lookups only need their kind.
enum class Fake { Candy, Striped, Wrapped, ColorBomb, Block, Cherry, Watermelon, Other };
struct FakeTile {
  Fake kind;
};
// GameConfiguration's lookups are given a FakeTile and can only find this function and
// CollectableKindOf through the argument's namespace, so both must stay in the namespace of
// FakeTile.
std::optional<TileScoreType> TileScoreKindOf(const FakeTile& t) {
  // A colour bomb is special without being a candy, and Fake::Other sets none of the four flags,
  // which leads to the default score.
  const bool special = t.kind == Fake::Striped || t.kind == Fake::Wrapped || t.kind == Fake::ColorBomb;
  // Striped and wrapped candies are candies too, as on the board.
  const bool candy = t.kind == Fake::Candy || t.kind == Fake::Striped || t.kind == Fake::Wrapped;
  // All four arguments are bools, so swapped ones would still compile. The order is special,
  // block, collectable, candy.
  return ClassifyTileForScore(special, t.kind == Fake::Block, t.kind == Fake::Cherry || t.kind == Fake::Watermelon,
                              candy);
}
std::optional<CollectableType> CollectableKindOf(const FakeTile& t) {
  if (t.kind == Fake::Cherry) return CollectableType::Cherry;
  if (t.kind == Fake::Watermelon) return CollectableType::Watermelon;
  return std::nullopt;
}

// The default of 7 differs from every override score used below, so a result of 7 can only mean
// that no override matched.
GameConfiguration WithOverrides(std::initializer_list<std::shared_ptr<ScoreOverride>> overrides) {
  GameConfiguration c;
  c.defaultTileScore = 7;
  c.scoreOverrides = overrides;
  return c;
}

TEST(TileScoreLookup, SpecialCandyIsDecidedBeforeCandy) {
  const FakeTile wrapped{Fake::Wrapped}, striped{Fake::Striped}, colorBomb{Fake::ColorBomb}, candy{Fake::Candy},
      block{Fake::Block}, cherry{Fake::Cherry}, other{Fake::Other};

  // NormalCandy comes first in the list, and a wrapped candy is a candy too, yet it scores 120.
  // The tile's kind is settled first and the list is then searched for that one kind.
  const auto both = WithOverrides({std::make_shared<TileScore>(TileScoreType::NormalCandy, 60),
                                   std::make_shared<TileScore>(TileScoreType::SpecialCandy, 120)});
  EXPECT_EQ(both.GetTileScore(wrapped), 120);
  EXPECT_EQ(both.GetTileScore(candy), 60);
  EXPECT_EQ(both.GetTileScore(block), 7);
  EXPECT_EQ(both.GetTileScore(other), 7);

  // There is no second try as a normal candy: a striped one without a SpecialCandy entry scores
  // the default 7, not 60.
  const auto normalOnly = WithOverrides({std::make_shared<TileScore>(TileScoreType::NormalCandy, 60)});
  EXPECT_EQ(normalOnly.GetTileScore(colorBomb), 7);
  EXPECT_EQ(normalOnly.GetTileScore(striped), 7);

  // Of two entries for the same kind the earlier one counts, so 900 is found and the later 1 is
  // never reached.
  const auto firstWins = WithOverrides({std::make_shared<TileScore>(TileScoreType::Collectable, 900),
                                        std::make_shared<ElementScore>(ElementType::Ice, 5),
                                        std::make_shared<TileScore>(TileScoreType::Collectable, 1)});
  EXPECT_EQ(firstWins.GetTileScore(cherry), 900);
}

TEST(ElementScoreLookup, MatchesExactType) {
  // Syrup1 and Syrup2 are unrelated to the lookup, so Syrup2 falls back to 7. The TileScore entry
  // in the same list is passed over.
  const auto c = WithOverrides({std::make_shared<ElementScore>(ElementType::Syrup1, 40),
                                std::make_shared<TileScore>(TileScoreType::NormalCandy, 60)});
  EXPECT_EQ(c.GetElementScore(ElementType::Syrup1), 40);
  EXPECT_EQ(c.GetElementScore(ElementType::Syrup2), 7);
  EXPECT_EQ(c.GetElementScore(ElementType::Honey), 7);
}

TEST(ScoreOverrideText, TypeColonScore) {
  EXPECT_EQ(TileScore(TileScoreType::SpecialCandy, 120).ToString(), "SpecialCandy: 120");
  EXPECT_EQ(ElementScore(ElementType::Syrup2, 60).ToString(), "Syrup2: 60");
}

TEST(TileSpinsLookup, OnlyCherriesPay) {
  GameConfiguration c;
  // Set to 2 because the constructor gives 1; a result of 2 shows that the field is read.
  c.spinBonusFromCollectable = 2;
  EXPECT_EQ(c.GetTileSpins(FakeTile{Fake::Cherry}), 2);
  EXPECT_EQ(c.GetTileSpins(FakeTile{Fake::Watermelon}), 0);
  EXPECT_EQ(c.GetTileSpins(FakeTile{Fake::Candy}), 0);
  EXPECT_EQ(GameConfiguration{}.GetTileSpins(FakeTile{Fake::Cherry}), 1);
}

struct ZoomCase {
  int width, height;
  float zoom, match;
};

class ZoomLookup : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomLookup, ExactSizeOrDefault) {
  GameConfiguration c;
  c.defaultZoomLevel = 1.0f;
  c.defaultCanvasScalingMatch = 0.5f;
  // Width and height must both match, in that order, so 1080 by 1920 finds only the portrait
  // entry. One pixel more (1921) gives the defaults, and so does 720 by 1280 although its shape is
  // the same.
  c.resolutionOverrides = {{"landscape", 1920, 1080, 2.0f, 0.0f}, {"portrait", 1080, 1920, 3.0f, 1.0f}};
  EXPECT_FLOAT_EQ(c.GetZoomLevel(GetParam().width, GetParam().height), GetParam().zoom);
  EXPECT_FLOAT_EQ(c.GetCanvasScalingMatch(GetParam().width, GetParam().height), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomLookup,
                         ::testing::Values(ZoomCase{1080, 1920, 3.0f, 1.0f}, ZoomCase{1920, 1080, 2.0f, 0.0f},
                                           ZoomCase{1080, 1921, 1.0f, 0.5f}, ZoomCase{720, 1280, 1.0f, 0.5f}));

}  // namespace
}  // namespace Tessel::Game::Common
