// GoalUiElement: one goal of the level as an icon with the amount still to
// collect, a tick once it is met (a cross on the end popups when it was not).
// Made from the template kTemplate under a goal group; GoalList fills a group
// from a level's goals the same way for the in-level display, the goals popup,
// the start popup and the end popups.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/game_state.h"
#include "game/common/goal.h"

namespace Tessel::Game::UI {

class GoalUiElement : public engine::Component {
 public:
  static constexpr std::string_view kTemplate = "UI/GoalUiElement";

  // Configured.
  engine::Ref<engine::Image> image;  // the goal's icon
  engine::Ref<engine::Text> amountText;
  engine::Ref<engine::Image> tickImage;
  engine::Ref<engine::Image> crossImage;

  // Run-time state.
  bool isCompleted = false;
  std::shared_ptr<Common::Goal> currentGoal;
  int targetAmount = 0;
  int currentAmount = 0;

  // Keeps the goal, shows its icon and the amount asked for ("All" for the
  // chocolate goal).
  virtual void Fill(std::shared_ptr<Common::Goal> goal);
  // Shows what is still to collect after `state`; the tick (and "ReachedGoal")
  // when the goal is met. The chocolate goal is marked met here, the first time
  // the state says the last chocolate went.
  virtual void UpdateGoal(const Common::GameState& state);
  // For the end popups: the tick when completed, else the cross; no amount.
  void SetCompletedTick(bool completed);

  // "Game/RedCandy", "Game/Honey", "Game/Marshmallow", "Game/Cherry",
  // "Game/Chocolate"; "" for a goal without an icon (the score goal).
  [[nodiscard]] static std::string IconResource(const Common::Goal& goal);
  // The art a "Game/..." icon resource is drawn with; "" when unknown.
  [[nodiscard]] static std::string IconArt(std::string_view resource);

 protected:
  void Awake() override;

 private:
  void ShowTick();
  bool marked_ = false;
};

// Where a goal list goes: the group for the goal items and the two score
// boxes (beside other goals, or alone).
struct GoalList {
  engine::ObjectHandle goalGroup;
  engine::ObjectHandle scoreGoalItem;
  engine::Ref<engine::Text> scoreGoalItemText;
  engine::ObjectHandle scoreGoalOnlyItem;
  engine::Ref<engine::Text> scoreGoalOnlyItemText;
  std::string goalItemTemplate{GoalUiElement::kTemplate};
  float itemSpacing = 150.0f;  // canvas units between item centres

  // Replaces the items: the score goal (the first one) goes to its box, every
  // other goal gets an item, in list order; with `scaleImages` and three or
  // more items they are drawn at 80 %.
  void SetGoals(const std::vector<std::shared_ptr<Common::Goal>>& goals, bool scaleImages) const;
  // The goal items under the group, in order (those being destroyed left out).
  [[nodiscard]] std::vector<GoalUiElement*> Items() const;
  // UpdateGoal on each item under `group`, without building a list (every
  // explosion does this).
  static void UpdateItems(engine::ObjectHandle group, const Common::GameState& state);
  // Copies of `items` (icon and goal) showing a tick for the met ones and a
  // cross for the others.
  void CopyCompleted(const std::vector<GoalUiElement*>& items) const;
  // Centres the items in a row.
  void Arrange() const;
};

// Sizes of a goal list's parts in a popup (canvas units): the goal items and
// the score goal alone share a box centred at `y`; beside other goals the
// score goal is a line centred at `scoreY`.
struct GoalListLayout {
  float y = 0.0f;
  float scoreY = 0.0f;
  float onlyStarSize = 140.0f;
  float scoreStarSize = 64.0f;
  float scoreTextHeight = 80.0f;
  float scoreFontSize = 56.0f;
};

// Builds the goal group and both score boxes under a popup's `panel` and points
// `list` at them.
void BuildGoalList(engine::SceneObject* panel, GoalList& list, const GoalListLayout& layout);

// Registers GoalUiElement::kTemplate.
void RegisterGoalUiElementTemplate();

}  // namespace Tessel::Game::UI
