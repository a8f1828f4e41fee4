// The board's enumerations. Values are the stored and compared 32-bit integers;
// level and configuration files name members by their names (registered below
// for the JSON serializer).
//
// SpecialCandyType is three groups of six colours in CandyColor order: value % 6
// is the colour, value / 6 picks horizontal striped (0), vertical striped (1) or
// wrapped (2); 18 is the colour bomb.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json/json.h"

namespace Tessel::Game::Common {

enum class CandyColor : std::int32_t { Blue = 0, Green = 1, Orange = 2, Purple = 3, Red = 4, Yellow = 5 };
ENGINE_JSON_ENUM(CandyColor, Blue, Green, Orange, Purple, Red, Yellow);

enum class CandyType : std::int32_t {
  BlueCandy = 0,
  GreenCandy = 1,
  OrangeCandy = 2,
  PurpleCandy = 3,
  RedCandy = 4,
  YellowCandy = 5,
  RandomCandy = 6,
};
ENGINE_JSON_ENUM(CandyType, BlueCandy, GreenCandy, OrangeCandy, PurpleCandy, RedCandy, YellowCandy, RandomCandy);

enum class SpecialCandyType : std::int32_t {
  BlueCandyHorizontalStriped = 0,
  GreenCandyHorizontalStriped = 1,
  OrangeCandyHorizontalStriped = 2,
  PurpleCandyHorizontalStriped = 3,
  RedCandyHorizontalStriped = 4,
  YellowCandyHorizontalStriped = 5,
  BlueCandyVerticalStriped = 6,
  GreenCandyVerticalStriped = 7,
  OrangeCandyVerticalStriped = 8,
  PurpleCandyVerticalStriped = 9,
  RedCandyVerticalStriped = 10,
  YellowCandyVerticalStriped = 11,
  BlueCandyWrapped = 12,
  GreenCandyWrapped = 13,
  OrangeCandyWrapped = 14,
  PurpleCandyWrapped = 15,
  RedCandyWrapped = 16,
  YellowCandyWrapped = 17,
  ColorBomb = 18,
};
ENGINE_JSON_ENUM(SpecialCandyType, BlueCandyHorizontalStriped, GreenCandyHorizontalStriped,
                 OrangeCandyHorizontalStriped, PurpleCandyHorizontalStriped, RedCandyHorizontalStriped,
                 YellowCandyHorizontalStriped, BlueCandyVerticalStriped, GreenCandyVerticalStriped,
                 OrangeCandyVerticalStriped, PurpleCandyVerticalStriped, RedCandyVerticalStriped,
                 YellowCandyVerticalStriped, BlueCandyWrapped, GreenCandyWrapped, OrangeCandyWrapped,
                 PurpleCandyWrapped, RedCandyWrapped, YellowCandyWrapped, ColorBomb);

enum class SpecialBlockType : std::int32_t { Marshmallow = 0, Chocolate = 1, Unbreakable = 2 };
ENGINE_JSON_ENUM(SpecialBlockType, Marshmallow, Chocolate, Unbreakable);

enum class CollectableType : std::int32_t { Cherry = 0, Watermelon = 1 };
ENGINE_JSON_ENUM(CollectableType, Cherry, Watermelon);

// A layer lying on a cell, not a tile. Syrup2 is a double layer that becomes
// Syrup1 when hit once.
enum class ElementType : std::int32_t { None = 0, Honey = 1, Ice = 2, Syrup1 = 3, Syrup2 = 4 };
ENGINE_JSON_ENUM(ElementType, None, Honey, Ice, Syrup1, Syrup2);

enum class BoosterType : std::int32_t { Lollipop = 0, Bomb = 1, Switch = 2, ColorBomb = 3 };
ENGINE_JSON_ENUM(BoosterType, Lollipop, Bomb, Switch, ColorBomb);

enum class LimitType : std::int32_t { Moves = 0, Time = 1 };
ENGINE_JSON_ENUM(LimitType, Moves, Time);

enum class MatchType : std::int32_t { Horizontal = 0, Vertical = 1, TShaped = 2, LShaped = 3 };
ENGINE_JSON_ENUM(MatchType, Horizontal, Vertical, TShaped, LShaped);

enum class StripeDirection : std::int32_t { Horizontal = 0, Vertical = 1 };
ENGINE_JSON_ENUM(StripeDirection, Horizontal, Vertical);

enum class TileScoreType : std::int32_t { NormalCandy = 0, SpecialCandy = 1, SpecialBlock = 2, Collectable = 3 };
ENGINE_JSON_ENUM(TileScoreType, NormalCandy, SpecialCandy, SpecialBlock, Collectable);

enum class AwardedSpecialCandyType : std::int32_t { Striped = 0, Wrapped = 1 };
ENGINE_JSON_ENUM(AwardedSpecialCandyType, Striped, Wrapped);

// Number of members; members run 0 .. count - 1.
template <class E>
inline constexpr int kEnumCount = 0;
template <>
inline constexpr int kEnumCount<CandyColor> = 6;
template <>
inline constexpr int kEnumCount<CandyType> = 7;
template <>
inline constexpr int kEnumCount<SpecialCandyType> = 19;
template <>
inline constexpr int kEnumCount<SpecialBlockType> = 3;
template <>
inline constexpr int kEnumCount<CollectableType> = 2;
template <>
inline constexpr int kEnumCount<ElementType> = 5;
template <>
inline constexpr int kEnumCount<BoosterType> = 4;
template <>
inline constexpr int kEnumCount<LimitType> = 2;
template <>
inline constexpr int kEnumCount<MatchType> = 4;
template <>
inline constexpr int kEnumCount<StripeDirection> = 2;
template <>
inline constexpr int kEnumCount<TileScoreType> = 4;
template <>
inline constexpr int kEnumCount<AwardedSpecialCandyType> = 2;

// The member name ("Red"), or the value in decimal when it names no member.
template <class E>
[[nodiscard]] std::string EnumName(E value) {
  const auto raw = static_cast<std::int64_t>(value);
  if (const std::string* name = JsonEnumInfo(static_cast<E*>(nullptr)).NameOf(raw)) return *name;
  return std::to_string(raw);
}

}  // namespace Tessel::Game::Common
