// The game state's counters, each goal kind's check and text, and goals as a
// level file writes them.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "game/common/goal.h"

namespace Tessel::Game::Common {
namespace {

// Exercises the counters in GameState, the goals that read them, and goal lists written as JSON. A
// parameterised suite takes each counting goal to just short of its amount and then over the line,
// all on one state. The chocolate goal, which has its own flag, and AllGoalsComplete are tested
// apart. The last part reads goals through pointers to the Goal base, where the $type tag picks
// the class, and checks which path a read error names.
TEST(GameStateReset, EveryKindHasAZeroCounter) {
  GameState state;
  state.score = 900;
  state.AddCandy(CandyColor::Red);
  state.AddElement(ElementType::Ice);
  state.destroyedAllChocolates = true;
  state.Reset();
  EXPECT_EQ(state.score, 0);
  EXPECT_FALSE(state.destroyedAllChocolates);
  // The sizes show that Reset leaves an entry for each kind, holding zero, and does not simply
  // empty the maps.
  EXPECT_EQ(state.collectedCandies.size(), 6u);
  EXPECT_EQ(state.collectedElements.size(), 5u);
  EXPECT_EQ(state.collectedSpecialBlocks.size(), 3u);
  EXPECT_EQ(state.collectedCollectables.size(), 2u);
  // None has a counter as well, so a lookup with at() does not throw for it.
  EXPECT_EQ(state.collectedElements.at(ElementType::None), 0);
  for (const auto& [color, n] : state.collectedCandies) EXPECT_EQ(n, 0) << EnumName(color);
}

TEST(GameStateAdd, CountsOnlyItsOwnKind) {
  GameState state;
  state.AddCandy(CandyColor::Red);
  state.AddCandy(CandyColor::Red);
  state.AddSpecialBlock(SpecialBlockType::Chocolate);
  state.AddCollectable(CollectableType::Watermelon);
  EXPECT_EQ(state.collectedCandies.at(CandyColor::Red), 2);
  // No Reset was called here, and at() throws on a missing key, so a newly made GameState must
  // already hold the zero entries.
  EXPECT_EQ(state.collectedCandies.at(CandyColor::Blue), 0);
  EXPECT_EQ(state.collectedSpecialBlocks.at(SpecialBlockType::Chocolate), 1);
  EXPECT_EQ(state.collectedCollectables.at(CollectableType::Watermelon), 1);
  EXPECT_EQ(state.collectedCollectables.at(CollectableType::Cherry), 0);
}

// --- each goal kind ------------------------------------------------------------------

template <class G>
std::shared_ptr<Goal> Make(std::function<void(G&)> set) {
  // The object is made as G so that set can reach the fields of the concrete goal, and only the
  // return turns it into a Goal pointer. Callers have to name G, because it cannot be deduced from
  // a lambda passed as a std::function.
  auto goal = std::make_shared<G>();
  set(*goal);
  return goal;
}

// One row of the suite. The goal is held as a factory, so it is built when the test runs and not
// when the table is set up. The two steps are applied in order to the same state: last adds to
// what almost left behind.
struct GoalCase {
  const char* name;
  std::function<std::shared_ptr<Goal>()> goal;
  std::function<void(GameState&)> almost;  // one short of the goal
  std::function<void(GameState&)> last;    // the step that meets it
  const char* text;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }

class EveryGoalKind : public ::testing::TestWithParam<GoalCase> {};

TEST_P(EveryGoalKind, MetAtTheAmountExactly) {
  const GoalCase& c = GetParam();
  const auto goal = c.goal();
  GameState state;
  // A goal already met by an empty state would make the later checks meaningless, so this is
  // tested first.
  EXPECT_FALSE(goal->IsComplete(state));
  c.almost(state);
  EXPECT_FALSE(goal->IsComplete(state));
  c.last(state);
  EXPECT_TRUE(goal->IsComplete(state));
  // The text is built from the goal's own fields, so it also confirms that the factory set them.
  EXPECT_EQ(goal->ToString(), c.text);
}

void Repeat(int n, const std::function<void()>& f) {
  for (int i = 0; i < n; ++i) f();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryGoalKind,
    ::testing::Values(GoalCase{"ReachScore", [] { return Make<ReachScoreGoal>([](auto& g) { g.score = 5000; }); },
                               [](GameState& s) { s.score = 4999; }, [](GameState& s) { s.score = 5000; },
                               "Reach 5000 points"},
                      GoalCase{"CollectCandy",
                               [] {
                                 return Make<CollectCandyGoal>([](auto& g) {
                                   g.candyType = CandyColor::Red;
                                   g.amount = 20;
                                 });
                               },
                               [](GameState& s) {
                                 Repeat(19, [&] { s.AddCandy(CandyColor::Red); });
                                 // 19 red and 5 blue make 24 candies, more than the 20 asked for,
                                 // so a goal that summed all colours would be met too early.
                                 Repeat(5, [&] { s.AddCandy(CandyColor::Blue); });
                               },
                               [](GameState& s) { s.AddCandy(CandyColor::Red); }, "Collect 20 Red"},
                      GoalCase{"CollectElement",
                               [] {
                                 return Make<CollectElementGoal>([](auto& g) {
                                   g.elementType = ElementType::Syrup2;
                                   g.amount = 3;
                                 });
                               },
                               [](GameState& s) {
                                 Repeat(2, [&] { s.AddElement(ElementType::Syrup2); });
                                 // Two Syrup2 and one Syrup1 make 3, the amount asked for, so the
                                 // two syrups must be counted apart.
                                 s.AddElement(ElementType::Syrup1);
                               },
                               [](GameState& s) { s.AddElement(ElementType::Syrup2); }, "Collect 3 Syrup2"},
                      GoalCase{"CollectSpecialBlock",
                               [] {
                                 return Make<CollectSpecialBlockGoal>([](auto& g) {
                                   g.specialBlockType = SpecialBlockType::Marshmallow;
                                   g.amount = 2;
                                 });
                               },
                               [](GameState& s) {
                                 s.AddSpecialBlock(SpecialBlockType::Marshmallow);
                                 // Again the total reaches the amount, 1 + 1 = 2, but only one of
                                 // the blocks is a marshmallow.
                                 s.AddSpecialBlock(SpecialBlockType::Chocolate);
                               },
                               [](GameState& s) { s.AddSpecialBlock(SpecialBlockType::Marshmallow); },
                               "Collect 2 Marshmallow"},
                      GoalCase{"CollectCollectable",
                               [] {
                                 return Make<CollectCollectableGoal>([](auto& g) {
                                   g.collectableType = CollectableType::Cherry;
                                   // With an amount of 1, one short means no cherry at all, so the
                                   // step before adds only a watermelon.
                                   g.amount = 1;
                                 });
                               },
                               [](GameState& s) { s.AddCollectable(CollectableType::Watermelon); },
                               [](GameState& s) { s.AddCollectable(CollectableType::Cherry); }, "Collect 1 Cherry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DestroyAllChocolateGoal, FollowsItsOwnFlagNotTheState) {
  DestroyAllChocolateGoal goal;
  GameState state;
  state.destroyedAllChocolates = true;
  EXPECT_FALSE(goal.IsComplete(state)) << "set by its display element, not read from the state";
  goal.completed = true;
  // Reset clears the state's flag but cannot touch the goal's, so the goal stays met.
  state.Reset();
  EXPECT_TRUE(goal.IsComplete(state));
  EXPECT_EQ(goal.ToString(), "Destroy all chocolate");
}

TEST(AllGoals, EmptyListIsMetAndOneOpenGoalIsNot) {
  GameState state;
  // With no goals there is none left open, so the result is true even on a fresh state.
  EXPECT_TRUE(AllGoalsComplete({}, state));
  auto score = std::make_shared<ReachScoreGoal>();
  score->score = 100;
  auto chocolate = std::make_shared<DestroyAllChocolateGoal>();
  chocolate->completed = true;
  // Exactly the target score counts as met, the same boundary as in the suite above.
  state.score = 100;
  EXPECT_TRUE(AllGoalsComplete({score, chocolate}, state));
  // The pointers are shared, so this changes the very goal that goes into the next list. The score
  // goal is still met, which leaves one open goal to decide the result.
  chocolate->completed = false;
  EXPECT_FALSE(AllGoalsComplete({score, chocolate}, state));
}

// --- goals in level files ------------------------------------------------------------

struct GoalList {
  // The elements are pointers to the base class, so the text has to say which kind of goal to
  // create for each.
  std::vector<std::shared_ptr<Goal>> goals;
};
void Describe(engine::json::Fields& f, GoalList& l) { f.Field("goals", l.goals); }

TEST(GoalFile, ReadsEveryKindByTypeTag) {
  const GoalList list = engine::json::Read<GoalList>(R"({"goals": [
    {"$type": "Tessel.Game.Common.ReachScoreGoal", "score": 3000},
    {"$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Yellow", "amount": 12},
    {"$type": "Tessel.Game.Common.CollectElementGoal", "elementType": "Honey", "amount": 4},
    {"$type": "Tessel.Game.Common.CollectSpecialBlockGoal", "specialBlockType": "Chocolate", "amount": 6},
    {"$type": "Tessel.Game.Common.CollectCollectableGoal", "collectableType": "Watermelon", "amount": 2},
    {"$type": "Tessel.Game.Common.DestroyAllChocolateGoal"}
  ]})",
                                                     "Levels/3");
  // Each text shows the kind of goal along with any target and amount it has, so comparing texts
  // checks the chosen class, its fields and the order of the list in one go.
  std::vector<std::string> texts;
  for (const auto& g : list.goals) texts.push_back(g->ToString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Reach 3000 points", "Collect 12 Yellow", "Collect 4 Honey",
                                             "Collect 6 Chocolate", "Collect 2 Watermelon", "Destroy all chocolate"}));
}

// goals holds only the JSON array; the test wraps it in an object, which is why the expected paths
// begin with /goals.
struct BadGoalCase {
  const char* name;
  const char* goals;
  const char* path;
};
void PrintTo(const BadGoalCase& c, std::ostream* os) { *os << c.name; }

class BadGoalFile : public ::testing::TestWithParam<BadGoalCase> {};

TEST_P(BadGoalFile, NamesLevelAndPath) {
  try {
    (void)engine::json::Read<GoalList>(std::string(R"({"goals": )") + GetParam().goals + "}", "Levels/3");
    // Reached only when Read returns, so text that is wrongly accepted fails the test and does not
    // pass unnoticed.
    FAIL() << "read without error";
  } catch (const engine::json::JsonError& e) {
    EXPECT_EQ(e.Resource(), "Levels/3");
    // The path leads to the member at fault. When the tag is missing there is no member to point
    // at, so it stops at the element, /goals/0. The field amount is valid in other goals but is
    // still refused in a ReachScoreGoal.
    EXPECT_EQ(e.Path(), GetParam().path) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadGoalFile,
    ::testing::Values(BadGoalCase{"NoTypeTag", R"([{"score": 10}])", "/goals/0"},
                      BadGoalCase{"UnknownKind", R"([{"$type": "Tessel.Game.Common.WinGoal"}])", "/goals/0/$type"},
                      BadGoalCase{"UnknownColour",
                                  R"([{"$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": "Pink"}])",
                                  "/goals/0/candyType"},
                      BadGoalCase{"FieldOfAnotherKind",
                                  R"([{"$type": "Tessel.Game.Common.ReachScoreGoal", "amount": 10}])",
                                  "/goals/0/amount"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tessel::Game::Common
