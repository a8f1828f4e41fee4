/*
 * Turns level text into a Level and refuses one whose shape or goals do not hold up. ParseLevel
 * reads the text through the Describe overloads and the tile family, then gives CheckLoaded both
 * the result and the same text. The shape is checked first and the goals after it, one by one; the
 * first problem ends the load with a JsonError that carries the resource name and a JSON path. The
 * strings in Describe and JsonFamily are the file format itself, so changing one means changing
 * the level files too.
 */
#include "game/board/level.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Tessel::Game::Common {
namespace {

using engine::json::JsonError;

// The order of `keys` matters: CheckLoaded takes the last one as the key that holds the target, so
// the amount or score must stay at the end.
struct RequiredKeys {
  const char* className;
  std::vector<const char*> keys;
};

// The keys each goal kind cannot do without. A missing key would otherwise read
// as the constructor's value and make a goal nobody meant (collect 0 Blue).
const RequiredKeys* RequiredKeysOf(const Goal& goal) {
  // These are static because the function returns pointers to them, which have to outlive the
  // call.
  static const RequiredKeys score{"ReachScoreGoal", {"score"}};
  static const RequiredKeys candy{"CollectCandyGoal", {"candyType", "amount"}};
  static const RequiredKeys element{"CollectElementGoal", {"elementType", "amount"}};
  static const RequiredKeys block{"CollectSpecialBlockGoal", {"specialBlockType", "amount"}};
  static const RequiredKeys collectable{"CollectCollectableGoal", {"collectableType", "amount"}};
  if (dynamic_cast<const ReachScoreGoal*>(&goal)) return &score;
  if (dynamic_cast<const CollectCandyGoal*>(&goal)) return &candy;
  if (dynamic_cast<const CollectElementGoal*>(&goal)) return &element;
  if (dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) return &block;
  if (dynamic_cast<const CollectCollectableGoal*>(&goal)) return &collectable;
  // A kind not listed above gets neither the key check nor the target check in CheckLoaded, so a
  // new goal class with fields needs a line here and in TargetOf.
  return nullptr;
}

// The amount or score a goal asks for; 1 for goals without one.
int TargetOf(const Goal& goal) {
  if (auto* g = dynamic_cast<const ReachScoreGoal*>(&goal)) return g->score;
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) return g->amount;
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) return g->amount;
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) return g->amount;
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) return g->amount;
  return 1;
}

// The index counts from 0 as JSON paths do: the third goal is "/goals/2".
std::string GoalPath(std::size_t index) { return "/goals/" + std::to_string(index); }

// Callers rely on this not returning: CheckLoaded dereferences the goal right after its null
// check, with no else branch.
[[noreturn]] void Fail(std::string_view resource, std::string path, std::string problem) {
  throw JsonError(std::string(resource), std::move(path), std::move(problem));
}

}  // namespace

// The column test is needed besides the size test: with width 9, (9, 0) would otherwise read index
// 9, which is (0, 1). The size test covers a level whose tiles list is shorter than width x
// height.
LevelTile* Level::TileAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  const auto index = static_cast<std::size_t>(x + y * width);
  return index < tiles.size() ? tiles[index].get() : nullptr;
}

// Outside the grid and on a null entry TileAt gives nullptr, the cast keeps it null, and the
// answer is false: such a cell does not count as a hole.
bool Level::IsHole(int x, int y) const { return dynamic_cast<const HoleTile*>(TileAt(x, y)) != nullptr; }

std::string LevelPath(int number) { return "Levels/" + std::to_string(number); }

using engine::json::Fields;

void Describe(Fields& f, LevelTile& t) { f.Field("elementType", t.elementType); }
// This and the three overloads below share the key "type" but read different enums, so the class
// an entry names decides which values fit.
void Describe(Fields& f, CandyTile& t) { f.Field("type", t.type); }
void Describe(Fields& f, SpecialCandyTile& t) { f.Field("type", t.type); }
void Describe(Fields& f, SpecialBlockTile& t) { f.Field("type", t.type); }
void Describe(Fields& f, CollectableTile& t) { f.Field("type", t.type); }

// A key absent from the text leaves the member's initial value. A missing width, for example,
// stays 0 and is then reported by FindShapeProblem as out of range.
void Describe(Fields& f, Level& l) {
  f.Field("id", l.id);
  f.Field("width", l.width);
  f.Field("height", l.height);
  f.Field("tiles", l.tiles);
  f.Field("limitType", l.limitType);
  f.Field("limit", l.limit);
  f.Field("goals", l.goals);
  f.Field("availableColors", l.availableColors);
  f.Field("score1", l.score1);
  f.Field("score2", l.score2);
  f.Field("score3", l.score3);
  f.Field("awardSpecialCandies", l.awardSpecialCandies);
  f.Field("awardedSpecialCandyType", l.awardedSpecialCandyType);
  f.Field("collectableChance", l.collectableChance);
  f.Field("availableBoosters", l.availableBoosters);
}

// The pointer parameter has no name and is not read; it only selects the overload for this family.
engine::json::Family<LevelTile> JsonFamily(LevelTile*) {
  engine::json::Family<LevelTile> family;
  family.Class<LevelTile>("Tessel.Game.Common.LevelTile")
      .Class<CandyTile>("Tessel.Game.Common.CandyTile")
      .Class<SpecialCandyTile>("Tessel.Game.Common.SpecialCandyTile")
      .Class<SpecialBlockTile>("Tessel.Game.Common.SpecialBlockTile")
      .Class<CollectableTile>("Tessel.Game.Common.CollectableTile")
      .Class<HoleTile>("Tessel.Game.Common.HoleTile")
      .Class<SlotMachine::Tiles::BoosterLevelTile>("SlotMachine.Tiles.BoosterLevelTile");
  return family;
}

std::optional<LevelProblem> FindShapeProblem(const Level& level) {
  const std::string range = "must be 1 to " + std::to_string(kMaxBoardSide) + ", is ";
  if (level.width < 1 || level.width > kMaxBoardSide)
    return LevelProblem{"/width", range + std::to_string(level.width)};
  if (level.height < 1 || level.height > kMaxBoardSide) {
    return LevelProblem{"/height", range + std::to_string(level.height)};
  }
  // Both sides are known to be 1 to 16 here, so the casts cannot turn a negative size into a huge
  // one and the product is at most 256.
  const std::size_t cells = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
  if (level.tiles.size() != cells) {
    return LevelProblem{
        "/tiles", "has " + std::to_string(level.tiles.size()) + " entries, width x height is " + std::to_string(cells)};
  }
  if (level.availableColors.empty()) return LevelProblem{"/availableColors", "lists no colour for new candies"};
  if (level.limit < 1) return LevelProblem{"/limit", "must be at least 1, is " + std::to_string(level.limit)};
  return std::nullopt;
}

// `text` must be the very text `level` was read from, because goal i is matched with entry i of
// its "goals" array.
void CheckLoaded(const Level& level, std::string_view text, std::string_view resource) {
  if (auto problem = FindShapeProblem(level)) Fail(resource, problem->path, problem->problem);

  // The goals' keys are checked on the text itself: after reading, a missing
  // key cannot be told from one holding the default.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // Parsing runs with exceptions off, so unreadable text gives a value that is not an object and
  // this stays null. A goal with required keys is then reported as lacking its first one.
  const nlohmann::json* goalsJson = nullptr;
  if (doc.is_object()) {
    auto it = doc.find("goals");
    if (it != doc.end() && it->is_array()) goalsJson = &*it;
  }
  for (std::size_t i = 0; i < level.goals.size(); ++i) {
    const Goal* goal = level.goals[i].get();
    if (goal == nullptr) Fail(resource, GoalPath(i), "a goal cannot be null");
    if (const RequiredKeys* required = RequiredKeysOf(*goal)) {
      for (const char* key : required->keys) {
        // The size test must stand before the indexing, as operator[] on a const JSON array does
        // not check its bounds.
        const bool present = goalsJson != nullptr && i < goalsJson->size() && (*goalsJson)[i].is_object() &&
                             (*goalsJson)[i].contains(key);
        if (!present) Fail(resource, GoalPath(i), std::string(required->className) + " needs \"" + key + "\"");
      }
      // The keys are known to be present by now, so a low value was really written in the file. An
      // amount of 0 in the second goal is reported at "/goals/1/amount".
      if (TargetOf(*goal) < 1) {
        Fail(resource, GoalPath(i) + "/" + required->keys.back(),
             "must be at least 1, is " + std::to_string(TargetOf(*goal)));
      }
    }
  }
}

// A failed check throws before the pointer is returned, so the caller gets a checked level or
// none.
std::shared_ptr<Level> ParseLevel(std::string_view text, std::string_view resource) {
  auto level = std::make_shared<Level>(engine::json::Read<Level>(text, resource));
  CheckLoaded(*level, text, resource);
  return level;
}

}  // namespace Tessel::Game::Common

namespace SlotMachine::Tiles {
// It stands in the tile's own namespace, where argument-dependent lookup can find it. The key
// starts with a capital, unlike those of the other tiles.
void Describe(engine::json::Fields& f, BoosterLevelTile& t) { f.Field("BoosterType", t.BoosterType); }
}  // namespace SlotMachine::Tiles
