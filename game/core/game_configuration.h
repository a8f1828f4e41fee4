// GameConfiguration: the game's tuning record (lives, prices, scores, shop
// packs, daily bonus, prize wheel, slot-machine chances) and its lookups.
//
// Stored form: JSON in the serializer convention, one object keyed by the field
// names below. A missing key keeps the constructor's value; a list or dictionary
// that is given replaces the default whole. scoreOverrides entries carry "$type"
// ("Tessel.Game.Common.TileScore" or "Tessel.Game.Common.ElementScore").
//
// Index
//   1. Enumerations of the record   IapIcon, IapType, DailyBonusType
//   2. Parts                        ScoreOverride family, ResolutionOverride,
//                                   IapItem, DailyBonusItem, SpinWheelItem
//   3. GameConfiguration            fields, lookups
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "engine/render/screen.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common {

// ---------------------------------------------------------------------------
// 1. Enumerations of the record
// ---------------------------------------------------------------------------

enum class IapIcon : std::int32_t {
  VerySmall = 0,
  Small = 1,
  MediumSmall = 2,
  MediumLarge = 3,
  Large = 4,
  VeryLarge = 5
};
ENGINE_JSON_ENUM(IapIcon, VerySmall, Small, MediumSmall, MediumLarge, Large, VeryLarge);

// Names the three pack lists.
enum class IapType : std::int32_t { Coin = 0, Spin = 1, CoinAndSpin = 2 };
ENGINE_JSON_ENUM(IapType, Coin, Spin, CoinAndSpin);

// What a daily bonus or a prize-wheel segment pays. Coins1..Coins6 differ only
// in their picture.
enum class DailyBonusType : std::int32_t {
  Coins1 = 0,
  Coins2 = 1,
  Coins3 = 2,
  Coins4 = 3,
  Coins5 = 4,
  Coins6 = 5,
  Lives = 6,
  Lollipop = 7,
  Bomb = 8,
  Switch = 9,
  ColorBomb = 10,
  Spins = 11,
};
ENGINE_JSON_ENUM(DailyBonusType, Coins1, Coins2, Coins3, Coins4, Coins5, Coins6, Lives, Lollipop, Bomb, Switch,
                 ColorBomb, Spins);
template <>
inline constexpr int kEnumCount<IapIcon> = 6;
template <>
inline constexpr int kEnumCount<IapType> = 3;
template <>
inline constexpr int kEnumCount<DailyBonusType> = 12;

// ---------------------------------------------------------------------------
// 2. Parts
// ---------------------------------------------------------------------------

class ScoreOverride {
 public:
  virtual ~ScoreOverride() = default;
  // "{type}: {score}", e.g. "SpecialCandy: 120".
  [[nodiscard]] virtual std::string ToString() const = 0;
  int score = 0;
};

class TileScore : public ScoreOverride {
 public:
  TileScore() = default;
  TileScore(TileScoreType t, int s) : type(t) { score = s; }
  [[nodiscard]] std::string ToString() const override;
  TileScoreType type = TileScoreType::NormalCandy;
};

class ElementScore : public ScoreOverride {
 public:
  ElementScore() = default;
  ElementScore(ElementType t, int s) : type(t) { score = s; }
  [[nodiscard]] std::string ToString() const override;
  ElementType type = ElementType::None;
};

struct ResolutionOverride {
  std::string name;  // a label
  int width = 0;     // screen pixels
  int height = 0;
  float zoomLevel = 0.0f;
  float canvasScalingMatch = 0.0f;
};

struct IapItem {
  std::string storeId;          // the store product identifier
  int numQuantity = 0;          // coins, or spins of a spin pack
  int optionalNumQuantity = 0;  // the spins of a combined pack
  int discount = 0;             // percent shown
  bool mostPopular = false;
  bool bestValue = false;
  IapIcon iapIcon = IapIcon::VerySmall;
};

struct DailyBonusItem {
  DailyBonusItem() = default;
  DailyBonusItem(DailyBonusType t, int a) : type(t), amount(a) {}
  bool operator==(const DailyBonusItem&) const = default;
  DailyBonusType type = DailyBonusType::Coins1;
  int amount = 0;
};

struct SpinWheelItem {
  SpinWheelItem() = default;
  SpinWheelItem(DailyBonusType t, int a) : type(t), amount(a) {}
  bool operator==(const SpinWheelItem&) const = default;
  DailyBonusType type = DailyBonusType::Coins1;
  int amount = 0;
};

// The order in which a board tile's scoring kind is decided: special candies
// first (striped and wrapped candies are candies too), then blocks, then
// collectables, then plain candies; nullopt for anything else.
[[nodiscard]] std::optional<TileScoreType> ClassifyTileForScore(bool isSpecialCandy, bool isSpecialBlock,
                                                                bool isCollectable, bool isCandy);

// ---------------------------------------------------------------------------
// 3. GameConfiguration
// ---------------------------------------------------------------------------

class GameConfiguration {
 public:
  GameConfiguration();

  int maxLives = 0;         // also a new player's lives
  int timeToNextLife = 0;   // seconds
  int livesRefillCost = 0;  // coins
  int initialCoins = 0;
  int numExtraMoves = 0;
  int extraMovesCost = 0;
  int extraMovesCostIncrement = 0;
  int numExtraTime = 0;  // seconds
  int extraTimeCost = 0;
  int extraTimeCostIncrement = 0;
  int defaultTileScore = 0;
  std::vector<std::shared_ptr<ScoreOverride>> scoreOverrides;
  std::map<BoosterType, int> ingameBoosterAmount;  // default: 1 of each
  std::map<BoosterType, int> ingameBoosterCost;    // default: 100 each
  float defaultZoomLevel = 0.0f;
  float defaultCanvasScalingMatch = 0.0f;  // 0 width ... 1 height
  std::vector<ResolutionOverride> resolutionOverrides;
  int rewardedAdCoins = 0;
  std::vector<IapItem> iapItemsCoins;
  std::vector<IapItem> iapItemsSpins;
  std::vector<IapItem> iapItemsSpinsAndCoins;
  std::vector<DailyBonusItem> dailyBonus;  // default: seven days of coins
  int spinWheelCost = 0;
  int spinWheelCostIncrement = 0;
  std::vector<SpinWheelItem> spinWheelItems;  // default: eight segments of coins
  int slotMachineMaxSpins = 0;                // a new player's spins, the meter's maximum
  int slotMachineCoinsToWin = 0;
  float slotMachineOverallChance = 0.0f;
  float slotMachineBoosterChance = 0.0f;
  float slotMachineGoalChance = 0.0f;
  float slotMachineSwipePercentage = 0.0f;
  int spinBonusFromCollectable = 1;  // spins per cherry brought down

  // --- lookups -------------------------------------------------------------------

  // Score of a destroyed board tile. The tile's kind comes from a function next to
  // the tile classes, found by argument-dependent lookup:
  //   std::optional<TileScoreType> TileScoreKindOf(const Tile&);
  template <class TileT>
  [[nodiscard]] int GetTileScore(const TileT& tile) const {
    return GetTileScoreOfKind(TileScoreKindOf(tile));
  }
  // The first TileScore of that kind, else defaultTileScore (also for nullopt).
  [[nodiscard]] int GetTileScoreOfKind(std::optional<TileScoreType> kind) const;

  // The first ElementScore of that type, else defaultTileScore.
  [[nodiscard]] int GetElementScore(ElementType type) const;

  // Spins paid for a board tile: spinBonusFromCollectable for a cherry, else 0.
  // The tile's collectable type (nullopt when it is no collectable) comes from
  //   std::optional<CollectableType> CollectableKindOf(const Tile&);
  template <class TileT>
  [[nodiscard]] int GetTileSpins(const TileT& tile) const {
    return GetSpinsOfCollectable(CollectableKindOf(tile));
  }
  [[nodiscard]] int GetSpinsOfCollectable(std::optional<CollectableType> type) const;

  // Zoom of the first override for exactly this screen size, else defaultZoomLevel.
  [[nodiscard]] float GetZoomLevel(int screenWidth, int screenHeight) const;
  [[nodiscard]] float GetZoomLevel() const { return GetZoomLevel(engine::Screen::Width(), engine::Screen::Height()); }
  // The same lookup for the interface scalers' width/height match.
  [[nodiscard]] float GetCanvasScalingMatch(int screenWidth, int screenHeight) const;
  [[nodiscard]] float GetCanvasScalingMatch() const {
    return GetCanvasScalingMatch(engine::Screen::Width(), engine::Screen::Height());
  }

  // iapItemsCoins, iapItemsSpins or iapItemsSpinsAndCoins.
  [[nodiscard]] const std::vector<IapItem>& GetIapItems(IapType type) const;
  // The first pack with this store identifier in the given list, or nullptr.
  [[nodiscard]] const IapItem* FindIapItem(IapType type, std::string_view storeId) const;
};

void Describe(engine::json::Fields& f, TileScore& s);
void Describe(engine::json::Fields& f, ElementScore& s);
void Describe(engine::json::Fields& f, ScoreOverride& s);
engine::json::Family<ScoreOverride> JsonFamily(ScoreOverride*);
void Describe(engine::json::Fields& f, ResolutionOverride& r);
void Describe(engine::json::Fields& f, IapItem& i);
void Describe(engine::json::Fields& f, DailyBonusItem& d);
void Describe(engine::json::Fields& f, SpinWheelItem& s);
void Describe(engine::json::Fields& f, GameConfiguration& c);

}  // namespace Tessel::Game::Common
