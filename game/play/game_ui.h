// GameUi: the in-level display of the level's limit (moves or time), the score
// with its star progress bar, and one item per goal. The board drives it
// through GameUiLink; the game scene reads its goal items for the end popups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/board_links.h"
#include "game/play/goal_ui_element.h"
#include "game/play/progress_bar.h"

namespace Game {
class SafeArea;
}  // namespace Game

namespace Tessel::Game::UI {

class GameUi : public engine::Component, public Common::GameUiLink {
 public:
  // Font size of the limit text on a timed level.
  static constexpr float kTimeFontSize = 200.0f;

  // Configured.
  engine::ObjectHandle goalGroup;
  engine::Ref<engine::Text> limitTitleText;
  engine::Ref<engine::Text> limitText;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<ProgressBar> progressBar;
  std::string goalItemTemplate{GoalUiElement::kTemplate};
  engine::ObjectHandle scoreGoalItem;
  engine::Ref<engine::Text> scoreGoalItemText;
  engine::ObjectHandle scoreGoalOnlyItem;
  engine::Ref<engine::Text> scoreGoalOnlyItemText;
  engine::Ref<::Game::SafeArea> safeArea;
  engine::Ref<engine::RectTransform> bottomBarBackgroundRectTransform;
  // The limit text's size on a moves level (the builder's choice).
  float movesFontSize = 250.0f;
  // What sits on the bars (stretched over the safe area) is kept to this width
  // on wider screens, centred.
  engine::Ref<engine::RectTransform> contentArea;
  float maxContentWidth = 1200.0f;

  // "Moves" or "Time"; time is drawn at kTimeFontSize.
  void SetLimitType(Common::LimitType type) override;
  void SetLimit(int amount) override;
  void SetLimit(const std::string& amount) override;
  void SetScore(int score) override;
  void SetGoals(const std::vector<std::shared_ptr<Common::Goal>>& goals, bool scaleImages) override;
  void InitializeProgressBar(int score1, int score2, int score3) override;
  void SetProgressBar(int score) override;
  void UpdateGoals(const Common::GameState& state) override;

  // The goal items now shown, in order.
  [[nodiscard]] std::vector<GoalUiElement*> GoalItems() const;
  [[nodiscard]] GoalList Goals() const;

 protected:
  void Start() override;
  void LateUpdate() override;
};

}  // namespace Tessel::Game::UI
