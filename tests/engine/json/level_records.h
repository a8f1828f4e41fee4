// A test-only copy of the shapes the game stores: a level with polymorphic tiles
// and goals, and a configuration-like record with defaults and every other field
// kind. The Describe and JsonFamily definitions live in level_records.cpp, the way
// game code keeps them out of its headers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json.h"

namespace jsontest {

enum class CandyColor { Blue, Green, Orange, Purple, Red, Yellow };
ENGINE_JSON_ENUM(CandyColor, Blue, Green, Orange, Purple, Red, Yellow);

enum class CandyType { BlueCandy, GreenCandy, OrangeCandy, PurpleCandy, RedCandy, YellowCandy, RandomCandy };
ENGINE_JSON_ENUM(CandyType, BlueCandy, GreenCandy, OrangeCandy, PurpleCandy, RedCandy, YellowCandy, RandomCandy);

enum class SpecialBlockType { Marshmallow, Chocolate, Unbreakable };
ENGINE_JSON_ENUM(SpecialBlockType, Marshmallow, Chocolate, Unbreakable);

enum class ElementType { None, Honey, Ice, Syrup1, Syrup2 };
ENGINE_JSON_ENUM(ElementType, None, Honey, Ice, Syrup1, Syrup2);

enum class BoosterType { Lollipop, Bomb, Switch, ColorBomb };
ENGINE_JSON_ENUM(BoosterType, Lollipop, Bomb, Switch, ColorBomb);

enum class LimitType { Moves, Time };
ENGINE_JSON_ENUM(LimitType, Moves, Time);

// Tiles: a bare LevelTile is a valid entry, so the root is concrete.
struct LevelTile {
  virtual ~LevelTile() = default;
  ElementType elementType = ElementType::None;
};
struct CandyTile : LevelTile {
  CandyType type = CandyType::BlueCandy;
};
struct SpecialBlockTile : LevelTile {
  SpecialBlockType type = SpecialBlockType::Marshmallow;
};
struct HoleTile : LevelTile {};

void Describe(engine::json::Fields& f, LevelTile& t);
void Describe(engine::json::Fields& f, CandyTile& t);
void Describe(engine::json::Fields& f, SpecialBlockTile& t);
engine::json::Family<LevelTile> JsonFamily(LevelTile*);

// Goals: the root is abstract, so every entry carries "$type".
struct Goal {
  virtual ~Goal() = default;
  virtual int Kind() const = 0;
};
struct ReachScoreGoal : Goal {
  int Kind() const override { return 0; }
  int score = 0;
};
// Amount-based goals share a middle class, to show fields inherited twice over.
struct AmountGoal : Goal {
  int amount = 0;
};
struct CollectCandyGoal : AmountGoal {
  int Kind() const override { return 1; }
  CandyColor candyType = CandyColor::Blue;
};
struct DestroyAllChocolateGoal : Goal {
  int Kind() const override { return 2; }
};

void Describe(engine::json::Fields& f, ReachScoreGoal& g);
void Describe(engine::json::Fields& f, AmountGoal& g);
void Describe(engine::json::Fields& f, CollectCandyGoal& g);
engine::json::Family<Goal> JsonFamily(Goal*);

struct Level {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<std::shared_ptr<LevelTile>> tiles;
  LimitType limitType = LimitType::Moves;
  int limit = 0;
  std::vector<std::shared_ptr<Goal>> goals;
  std::vector<CandyColor> availableColors;
  bool awardSpecialCandies = false;
  std::map<BoosterType, bool> availableBoosters;
};
void Describe(engine::json::Fields& f, Level& l);

// Configuration-like: constructor defaults that a missing key must keep, and the
// field kinds the level does not use.
struct BonusItem {
  BonusItem() = default;
  BonusItem(CandyColor c, int a) : color(c), amount(a) {}
  CandyColor color = CandyColor::Blue;
  int amount = 0;
  bool operator==(const BonusItem&) const = default;
};
void Describe(engine::json::Fields& f, BonusItem& b);

struct Settings {
  int maxLives = 0;
  std::int64_t savedAt = 0;
  float zoom = 0.0f;
  double ratio = 0.0;
  std::string label;
  int spinBonus = 1;
  std::vector<BonusItem> dailyBonus{{CandyColor::Blue, 10}, {CandyColor::Red, 20}, {CandyColor::Green, 30}};
  std::map<BoosterType, int> boosterCost{{BoosterType::Lollipop, 100},
                                         {BoosterType::Bomb, 100},
                                         {BoosterType::Switch, 100},
                                         {BoosterType::ColorBomb, 100}};
  std::map<std::string, int> named;
  std::optional<int> limitOverride;
  std::optional<BonusItem> welcome;
  std::shared_ptr<BonusItem> shared;     // a record by pointer: null allowed, no "$type"
  std::shared_ptr<CandyTile> favourite;  // a family member declared below its root
  std::shared_ptr<LevelTile> spare;      // a single polymorphic field
  std::vector<std::vector<int>> grid;
  std::vector<bool> flags;
};
void Describe(engine::json::Fields& f, Settings& s);

}  // namespace jsontest
