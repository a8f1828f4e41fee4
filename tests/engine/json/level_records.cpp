/*
 * Binds plain structs to the JSON layer. The Describe overloads pair key names with references to
 * the members that hold their values, and the two JsonFamily overloads tie C++ classes to the type
 * names of polymorphic entries. A Level reaches both families through its tiles and goals, while
 * Settings reaches the tile family again through favourite and spare. Keys are string literals, so
 * renaming a member leaves the format alone and editing a literal changes it.
 */
#include "tests/engine/json/level_records.h"

namespace jsontest {

using engine::json::Fields;

void Describe(Fields& f, LevelTile& t) { f.Field("elementType", t.elementType); }
void Describe(Fields& f, CandyTile& t) { f.Field("type", t.type); }
void Describe(Fields& f, SpecialBlockTile& t) { f.Field("type", t.type); }

// The unnamed pointer carries no data; its type alone picks the overload for a root class.
// HoleTile adds no field of its own, so it is registered without a Describe overload.
engine::json::Family<LevelTile> JsonFamily(LevelTile*) {
  engine::json::Family<LevelTile> family;
  family.Class<LevelTile>("Tessel.Game.Common.LevelTile")
      .Class<CandyTile>("Tessel.Game.Common.CandyTile")
      .Class<SpecialBlockTile>("Tessel.Game.Common.SpecialBlockTile")
      .Class<HoleTile>("Tessel.Game.Common.HoleTile");
  return family;
}

void Describe(Fields& f, ReachScoreGoal& g) { f.Field("score", g.score); }
void Describe(Fields& f, AmountGoal& g) { f.Field("amount", g.amount); }
void Describe(Fields& f, CollectCandyGoal& g) {
  // Naming the base here as well is harmless: a field is visited once.
  Describe(f, static_cast<AmountGoal&>(g));
  f.Field("candyType", g.candyType);
}

engine::json::Family<Goal> JsonFamily(Goal*) {
  engine::json::Family<Goal> family;
  // Goal and AmountGoal leave Kind() pure, so neither can be instantiated and both are registered
  // as abstract. CollectCandyGoal names AmountGoal as its parent.
  family.Abstract<Goal>("Tessel.Game.Common.Goal")
      .Class<ReachScoreGoal>("Tessel.Game.Common.ReachScoreGoal")
      .Abstract<AmountGoal>("Tessel.Game.Common.AmountGoal")
      .Class<CollectCandyGoal, AmountGoal>("Tessel.Game.Common.CollectCandyGoal")
      .Class<DestroyAllChocolateGoal>("Tessel.Game.Common.DestroyAllChocolateGoal");
  return family;
}

void Describe(Fields& f, Level& l) {
  f.Field("id", l.id);
  f.Field("width", l.width);
  f.Field("height", l.height);
  f.Field("tiles", l.tiles);
  f.Field("limitType", l.limitType);
  f.Field("limit", l.limit);
  f.Field("goals", l.goals);
  f.Field("availableColors", l.availableColors);
  f.Field("awardSpecialCandies", l.awardSpecialCandies);
  f.Field("availableBoosters", l.availableBoosters);
}

void Describe(Fields& f, BonusItem& b) {
  f.Field("color", b.color);
  f.Field("amount", b.amount);
}

void Describe(Fields& f, Settings& s) {
  f.Field("maxLives", s.maxLives);
  f.Field("savedAt", s.savedAt);
  f.Field("zoom", s.zoom);
  f.Field("ratio", s.ratio);
  f.Field("label", s.label);
  f.Field("spinBonus", s.spinBonus);
  f.Field("dailyBonus", s.dailyBonus);
  f.Field("boosterCost", s.boosterCost);
  f.Field("named", s.named);
  f.Field("limitOverride", s.limitOverride);
  f.Field("welcome", s.welcome);
  f.Field("shared", s.shared);
  f.Field("favourite", s.favourite);
  f.Field("spare", s.spare);
  f.Field("grid", s.grid);
  f.Field("flags", s.flags);
}

}  // namespace jsontest
