/*
 * Tests a level's goals against the score and counters in GameState, words them as text and
 * describes them for JSON. Most of the logic is shared: the collecting goals read their counter
 * through CountOf and build their text with CollectText, and AllGoalsComplete joins the single
 * answers. Describe names the stored fields of each goal, and JsonFamily ties stored type names to
 * classes.
 */
#include "game/common/goal.h"

namespace Tessel::Game::Common {
namespace {
// Uses find because the map is const and indexing would insert. A kind with no entry counts as 0,
// so a goal with amount 0 is complete even then.
template <class K>
int CountOf(const std::map<K, int>& counts, K kind) {
  const auto it = counts.find(kind);
  return it == counts.end() ? 0 : it->second;
}

// An amount of 20 and Red give "Collect 20 Red". A kind without a name appears as its number.
template <class K>
std::string CollectText(int amount, K kind) {
  return "Collect " + std::to_string(amount) + " " + EnumName(kind);
}
}  // namespace

std::string ReachScoreGoal::ToString() const { return "Reach " + std::to_string(score) + " points"; }
// Reaching the score exactly is enough.
bool ReachScoreGoal::IsComplete(const GameState& state) const { return state.score >= score; }

std::string CollectCandyGoal::ToString() const { return CollectText(amount, candyType); }
bool CollectCandyGoal::IsComplete(const GameState& state) const {
  return CountOf(state.collectedCandies, candyType) >= amount;
}

std::string CollectElementGoal::ToString() const { return CollectText(amount, elementType); }
bool CollectElementGoal::IsComplete(const GameState& state) const {
  return CountOf(state.collectedElements, elementType) >= amount;
}

std::string CollectSpecialBlockGoal::ToString() const { return CollectText(amount, specialBlockType); }
bool CollectSpecialBlockGoal::IsComplete(const GameState& state) const {
  return CountOf(state.collectedSpecialBlocks, specialBlockType) >= amount;
}

std::string CollectCollectableGoal::ToString() const { return CollectText(amount, collectableType); }
bool CollectCollectableGoal::IsComplete(const GameState& state) const {
  return CountOf(state.collectedCollectables, collectableType) >= amount;
}

std::string DestroyAllChocolateGoal::ToString() const { return "Destroy all chocolate"; }
// Answers from the goal's own flag and ignores the state, so the flag must be set before the goals
// are tested.
bool DestroyAllChocolateGoal::IsComplete(const GameState& /*state*/) const { return completed; }

// Stops at the first unmet goal. Null entries are skipped, so a list that is empty or holds only
// nulls counts as complete.
bool AllGoalsComplete(const std::vector<std::shared_ptr<Goal>>& goals, const GameState& state) {
  for (const auto& goal : goals) {
    if (goal && !goal->IsComplete(state)) return false;
  }
  return true;
}

using engine::json::Fields;

// The quoted names here and in the overloads below are the stored keys; changing one stops
// existing files from matching, while the C++ member can be renamed freely.
void Describe(Fields& f, ReachScoreGoal& g) { f.Field("score", g.score); }
void Describe(Fields& f, CollectCandyGoal& g) {
  f.Field("candyType", g.candyType);
  f.Field("amount", g.amount);
}
void Describe(Fields& f, CollectElementGoal& g) {
  f.Field("elementType", g.elementType);
  f.Field("amount", g.amount);
}
void Describe(Fields& f, CollectSpecialBlockGoal& g) {
  f.Field("specialBlockType", g.specialBlockType);
  f.Field("amount", g.amount);
}
void Describe(Fields& f, CollectCollectableGoal& g) {
  f.Field("collectableType", g.collectableType);
  f.Field("amount", g.amount);
}
// Level files leave it out; accepting it lets a saved goal read back.
void Describe(Fields& f, DestroyAllChocolateGoal& g) { f.Field("completed", g.completed); }

// The unnamed pointer only selects this overload by type and is never read. The strings are stored
// type names, so they must stay as they are even if a class is renamed or moved. A new kind of
// goal needs its own entry here.
engine::json::Family<Goal> JsonFamily(Goal*) {
  engine::json::Family<Goal> family;
  family.Abstract<Goal>("Tessel.Game.Common.Goal")
      .Class<ReachScoreGoal>("Tessel.Game.Common.ReachScoreGoal")
      .Class<CollectCandyGoal>("Tessel.Game.Common.CollectCandyGoal")
      .Class<CollectElementGoal>("Tessel.Game.Common.CollectElementGoal")
      .Class<CollectSpecialBlockGoal>("Tessel.Game.Common.CollectSpecialBlockGoal")
      .Class<CollectCollectableGoal>("Tessel.Game.Common.CollectCollectableGoal")
      .Class<DestroyAllChocolateGoal>("Tessel.Game.Common.DestroyAllChocolateGoal");
  return family;
}

}  // namespace Tessel::Game::Common
