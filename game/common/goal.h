// A level's goals: small records read from the level file ("$type" names the
// kind) that look at the GameState and tell whether they are met.
//
// Lifetime: goals are created with the level (held by shared_ptr in
// Level::goals) and live as long as the loaded level; only the chocolate goal
// keeps state of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "game/common/enums.h"
#include "game/common/game_state.h"

namespace Tessel::Game::Common {

class Goal {
 public:
  virtual ~Goal() = default;
  // The goal as the player reads it, e.g. "Collect 20 Red".
  [[nodiscard]] virtual std::string ToString() const = 0;
  [[nodiscard]] virtual bool IsComplete(const GameState& state) const = 0;
};

class ReachScoreGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  int score = 0;
};

class CollectCandyGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  CandyColor candyType = CandyColor::Blue;
  int amount = 0;
};

class CollectElementGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  ElementType elementType = ElementType::None;
  int amount = 0;
};

class CollectSpecialBlockGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  SpecialBlockType specialBlockType = SpecialBlockType::Marshmallow;
  int amount = 0;
};

class CollectCollectableGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  CollectableType collectableType = CollectableType::Cherry;
  int amount = 0;
};

// Ignores the state it is given: its display element sets `completed` the first
// time it sees GameState::destroyedAllChocolates, so the goal stays met even
// though the flag is per attempt.
class DestroyAllChocolateGoal : public Goal {
 public:
  [[nodiscard]] std::string ToString() const override;
  [[nodiscard]] bool IsComplete(const GameState& state) const override;
  bool completed = false;
};

// True when every goal is met; an empty list is met at once.
[[nodiscard]] bool AllGoalsComplete(const std::vector<std::shared_ptr<Goal>>& goals, const GameState& state);

void Describe(engine::json::Fields& f, ReachScoreGoal& g);
void Describe(engine::json::Fields& f, CollectCandyGoal& g);
void Describe(engine::json::Fields& f, CollectElementGoal& g);
void Describe(engine::json::Fields& f, CollectSpecialBlockGoal& g);
void Describe(engine::json::Fields& f, CollectCollectableGoal& g);
void Describe(engine::json::Fields& f, DestroyAllChocolateGoal& g);
// "Tessel.Game.Common.ReachScoreGoal" and so on; Goal itself is abstract.
engine::json::Family<Goal> JsonFamily(Goal*);

}  // namespace Tessel::Game::Common
