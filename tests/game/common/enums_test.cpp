// The enumerations' stored values and names, as level files use them.
#include <gtest/gtest.h>

#include "engine/json/json.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common {
namespace {

// Checks the enumerations from two sides: the integer layout that arithmetic depends on, and the
// member names that JSON text uses. Cell and its Describe put one enum in a plain value and
// another in a map key, so a single read and write covers both forms. The last test walks the
// listed enums from 0 to kEnumCount and wants a name at every step.
struct Cell {
  SpecialCandyType type = SpecialCandyType::ColorBomb;
  std::map<BoosterType, bool> boosters;
};
void Describe(engine::json::Fields& f, Cell& c) {
  f.Field("type", c.type);
  f.Field("boosters", c.boosters);
}

TEST(Enumerations, SpecialCandyLayoutIsColourThenKind) {
  // value % 6 is the colour, value / 6 the kind; the board indexes pools by it.
  EXPECT_EQ(static_cast<int>(SpecialCandyType::OrangeCandyVerticalStriped), 8);
  // 8 % 6 = 2, so Orange has to keep the value 2 for the layout to hold.
  EXPECT_EQ(static_cast<int>(SpecialCandyType::OrangeCandyVerticalStriped) % 6, static_cast<int>(CandyColor::Orange));
  // A quotient of 2 puts the red wrapped candy in the block 12 to 17.
  EXPECT_EQ(static_cast<int>(SpecialCandyType::RedCandyWrapped) / 6, 2);
  EXPECT_EQ(static_cast<int>(SpecialCandyType::ColorBomb), kEnumCount<SpecialCandyType> - 1);
}

TEST(Enumerations, NamesReadAndWriteAsMembers) {
  const Cell c =
      engine::json::Read<Cell>(R"({"type": "OrangeCandyVerticalStriped", "boosters": {"Switch": true}})", "Levels/1");
  EXPECT_EQ(c.type, SpecialCandyType::OrangeCandyVerticalStriped);
  EXPECT_TRUE(c.boosters.at(BoosterType::Switch));
  const std::string text = engine::json::Write(c);
  EXPECT_NE(text.find("\"OrangeCandyVerticalStriped\""), std::string::npos) << text;
  // 8 is the stored value of the member read above, yet the reader takes only its name.
  EXPECT_THROW((void)engine::json::Read<Cell>(R"({"type": 8})", "Levels/1"), engine::json::JsonError)
      << "members are named, not numbered";
}

TEST(Enumerations, EveryMemberHasAName) {
  auto check = [](auto sample) {
    using E = decltype(sample);
    for (int i = 0; i < kEnumCount<E>; ++i) {
      const std::string name = EnumName(static_cast<E>(i));
      EXPECT_FALSE(name.empty());
      // EnumName falls back to the decimal digits for a value without a name, so digits here mean
      // a missing entry.
      EXPECT_NE(name, std::to_string(i)) << "member " << i << " is not registered";
    }
    // One past the end must have no name; a kEnumCount that is too small would fail here.
    EXPECT_EQ(EnumName(static_cast<E>(kEnumCount<E>)), std::to_string(kEnumCount<E>));
  };
  check(CandyColor{});
  check(CandyType{});
  check(SpecialCandyType{});
  check(SpecialBlockType{});
  check(CollectableType{});
  check(ElementType{});
  check(BoosterType{});
  check(LimitType{});
  check(MatchType{});
  check(StripeDirection{});
  check(TileScoreType{});
  check(AwardedSpecialCandyType{});
}

}  // namespace
}  // namespace Tessel::Game::Common
