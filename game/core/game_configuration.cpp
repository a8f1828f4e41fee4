/*
 * Supplies the tuning record's built-in defaults, its lookups and its JSON field lists. The score
 * and resolution lookups walk a list of overrides in order, take the first match and fall back to
 * a default field. The Describe functions and JsonFamily tie members to the keys and type names of
 * the stored form, which the configuration manager reads and writes. The lookups change nothing
 * and rely on the record staying alive while a returned reference or pointer is in use.
 */
#include "game/core/game_configuration.h"

namespace Tessel::Game::Common {

std::string TileScore::ToString() const { return EnumName(type) + ": " + std::to_string(score); }
std::string ElementScore::ToString() const { return EnumName(type) + ": " + std::to_string(score); }

std::optional<TileScoreType> ClassifyTileForScore(bool isSpecialCandy, bool isSpecialBlock, bool isCollectable,
                                                  bool isCandy) {
  if (isSpecialCandy) return TileScoreType::SpecialCandy;
  if (isSpecialBlock) return TileScoreType::SpecialBlock;
  if (isCollectable) return TileScoreType::Collectable;
  if (isCandy) return TileScoreType::NormalCandy;
  return std::nullopt;
}

// Sets only the maps and lists that start filled; the other members take their initial values from
// the class. Some types repeat because there are more entries than coin pictures: Coins3 stands
// for both 30 and 40, and on the wheel Coins6 stands for both 300 and 500.
GameConfiguration::GameConfiguration()
    : ingameBoosterAmount{{BoosterType::Lollipop, 1},
                          {BoosterType::Bomb, 1},
                          {BoosterType::Switch, 1},
                          {BoosterType::ColorBomb, 1}},
      ingameBoosterCost{{BoosterType::Lollipop, 100},
                        {BoosterType::Bomb, 100},
                        {BoosterType::Switch, 100},
                        {BoosterType::ColorBomb, 100}},
      dailyBonus{{DailyBonusType::Coins1, 10}, {DailyBonusType::Coins2, 20}, {DailyBonusType::Coins3, 30},
                 {DailyBonusType::Coins3, 40}, {DailyBonusType::Coins4, 50}, {DailyBonusType::Coins5, 100},
                 {DailyBonusType::Coins6, 300}},
      spinWheelItems{{DailyBonusType::Coins1, 10},  {DailyBonusType::Coins2, 20}, {DailyBonusType::Coins3, 30},
                     {DailyBonusType::Coins3, 40},  {DailyBonusType::Coins4, 50}, {DailyBonusType::Coins5, 100},
                     {DailyBonusType::Coins6, 300}, {DailyBonusType::Coins6, 500}} {}

int GameConfiguration::GetTileScoreOfKind(std::optional<TileScoreType> kind) const {
  if (!kind) return defaultTileScore;
  for (const auto& entry : scoreOverrides) {
    // The list mixes tile and element scores, so the cast picks out the tile entries; it yields
    // null for the other kind and for an empty pointer, and both are skipped. With SpecialCandy
    // 120 listed before SpecialCandy 200, the result is 120.
    if (const auto* tileScore = dynamic_cast<const TileScore*>(entry.get()); tileScore && tileScore->type == *kind) {
      return tileScore->score;
    }
  }
  return defaultTileScore;
}

// Walks the same list as GetTileScoreOfKind but sees only ElementScore entries, so a tile override
// never affects an element's score.
int GameConfiguration::GetElementScore(ElementType type) const {
  for (const auto& entry : scoreOverrides) {
    if (const auto* elementScore = dynamic_cast<const ElementScore*>(entry.get());
        elementScore && elementScore->type == type) {
      return elementScore->score;
    }
  }
  return defaultTileScore;
}

int GameConfiguration::GetSpinsOfCollectable(std::optional<CollectableType> type) const {
  // An empty optional never equals a value, so a tile that is no collectable gives 0 without a
  // separate test.
  return type == CollectableType::Cherry ? spinBonusFromCollectable : 0;
}

float GameConfiguration::GetZoomLevel(int screenWidth, int screenHeight) const {
  for (const auto& r : resolutionOverrides) {
    // Both sides must match exactly and in this order: an override for 1080 by 1920 does not apply
    // to a 1920 by 1080 screen.
    if (r.width == screenWidth && r.height == screenHeight) return r.zoomLevel;
  }
  return defaultZoomLevel;
}

float GameConfiguration::GetCanvasScalingMatch(int screenWidth, int screenHeight) const {
  for (const auto& r : resolutionOverrides) {
    // The matching entry's own value is returned even if it was never set, so such an override
    // gives 0.0 and not the default.
    if (r.width == screenWidth && r.height == screenHeight) return r.canvasScalingMatch;
  }
  return defaultCanvasScalingMatch;
}

const std::vector<IapItem>& GameConfiguration::GetIapItems(IapType type) const {
  switch (type) {
    case IapType::Spin: return iapItemsSpins;
    case IapType::CoinAndSpin: return iapItemsSpinsAndCoins;
    // Coin leaves the switch for the shared return below, which also gives a value outside the
    // enumeration a valid list.
    case IapType::Coin: break;
  }
  return iapItemsCoins;
}

const IapItem* GameConfiguration::FindIapItem(IapType type, std::string_view storeId) const {
  for (const auto& item : GetIapItems(type)) {
    // The pointer refers to an element of the configuration's own list, so it is good only while
    // that configuration lives and the list is not changed.
    if (item.storeId == storeId) return &item;
  }
  return nullptr;
}

// --- stored form ---------------------------------------------------------------------

using engine::json::Fields;

// The base and the two derived types each list only their own member: score here, type below.
void Describe(Fields& f, ScoreOverride& s) { f.Field("score", s.score); }
void Describe(Fields& f, TileScore& s) { f.Field("type", s.type); }
void Describe(Fields& f, ElementScore& s) { f.Field("type", s.type); }

// The pointer argument is never read; its type alone selects this overload. ScoreOverride is
// registered as abstract because its pure virtual ToString means it cannot be created itself. The
// names are part of the stored form, so changing one breaks configurations already saved.
engine::json::Family<ScoreOverride> JsonFamily(ScoreOverride*) {
  engine::json::Family<ScoreOverride> family;
  family.Abstract<ScoreOverride>("Tessel.Game.Common.ScoreOverride")
      .Class<TileScore>("Tessel.Game.Common.TileScore")
      .Class<ElementScore>("Tessel.Game.Common.ElementScore");
  return family;
}

void Describe(Fields& f, ResolutionOverride& r) {
  f.Field("name", r.name);
  f.Field("width", r.width);
  f.Field("height", r.height);
  f.Field("zoomLevel", r.zoomLevel);
  f.Field("canvasScalingMatch", r.canvasScalingMatch);
}

void Describe(Fields& f, IapItem& i) {
  f.Field("storeId", i.storeId);
  f.Field("numQuantity", i.numQuantity);
  f.Field("optionalNumQuantity", i.optionalNumQuantity);
  f.Field("discount", i.discount);
  f.Field("mostPopular", i.mostPopular);
  f.Field("bestValue", i.bestValue);
  f.Field("iapIcon", i.iapIcon);
}

void Describe(Fields& f, DailyBonusItem& d) {
  f.Field("type", d.type);
  f.Field("amount", d.amount);
}

void Describe(Fields& f, SpinWheelItem& s) {
  f.Field("type", s.type);
  f.Field("amount", s.amount);
}

// A member takes part in the stored form only if it is listed here. The strings are the stored
// keys: after a rename, the value under the old key is no longer picked up and the member keeps
// its default.
void Describe(Fields& f, GameConfiguration& c) {
  f.Field("maxLives", c.maxLives);
  f.Field("timeToNextLife", c.timeToNextLife);
  f.Field("livesRefillCost", c.livesRefillCost);
  f.Field("initialCoins", c.initialCoins);
  f.Field("numExtraMoves", c.numExtraMoves);
  f.Field("extraMovesCost", c.extraMovesCost);
  f.Field("extraMovesCostIncrement", c.extraMovesCostIncrement);
  f.Field("numExtraTime", c.numExtraTime);
  f.Field("extraTimeCost", c.extraTimeCost);
  f.Field("extraTimeCostIncrement", c.extraTimeCostIncrement);
  f.Field("defaultTileScore", c.defaultTileScore);
  f.Field("scoreOverrides", c.scoreOverrides);
  f.Field("ingameBoosterAmount", c.ingameBoosterAmount);
  f.Field("ingameBoosterCost", c.ingameBoosterCost);
  f.Field("defaultZoomLevel", c.defaultZoomLevel);
  f.Field("defaultCanvasScalingMatch", c.defaultCanvasScalingMatch);
  f.Field("resolutionOverrides", c.resolutionOverrides);
  f.Field("rewardedAdCoins", c.rewardedAdCoins);
  f.Field("iapItemsCoins", c.iapItemsCoins);
  f.Field("iapItemsSpins", c.iapItemsSpins);
  f.Field("iapItemsSpinsAndCoins", c.iapItemsSpinsAndCoins);
  f.Field("dailyBonus", c.dailyBonus);
  f.Field("spinWheelCost", c.spinWheelCost);
  f.Field("spinWheelCostIncrement", c.spinWheelCostIncrement);
  f.Field("spinWheelItems", c.spinWheelItems);
  // The configuration manager rejects the whole text when slotMachineMaxSpins,
  // slotMachineCoinsToWin or spinBonusFromCollectable is negative, or when one of the three
  // chances lies outside 0 to 1.
  f.Field("slotMachineMaxSpins", c.slotMachineMaxSpins);
  f.Field("slotMachineCoinsToWin", c.slotMachineCoinsToWin);
  f.Field("slotMachineOverallChance", c.slotMachineOverallChance);
  f.Field("slotMachineBoosterChance", c.slotMachineBoosterChance);
  f.Field("slotMachineGoalChance", c.slotMachineGoalChance);
  f.Field("slotMachineSwipePercentage", c.slotMachineSwipePercentage);
  f.Field("spinBonusFromCollectable", c.spinBonusFromCollectable);
}

}  // namespace Tessel::Game::Common
