/*
 * Writes the values the board hands over into the display's texts and star bar, and skips a widget
 * that isn't set. Goal work goes to a GoalList assembled from the configured handles for each
 * call, so progress lives in the item components under goalGroup and nowhere else. Apart from
 * that, the bars are fitted to the screen once at start and to the parent's width every frame.
 */
#include "game/play/game_ui.h"

#include "engine/core/object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace Tessel::Game::UI {

void GameUi::Start() {
  // The bottom bar reaches down over the part of the screen below the safe
  // area, so no strip of the world shows under it.
  engine::RectTransform* bar = bottomBarBackgroundRectTransform.Get();
  if (bar == nullptr) return;
  const engine::Rect safe = engine::Screen::SafeArea();  // pixels, y down
  const float belowPx = float(engine::Screen::Height()) - safe.height - safe.y;
  if (belowPx <= 0.0f) return;
  const engine::Canvas* canvas = bar->RootCanvas();
  const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
  // Screen pixels become canvas units here: 100 px below the safe area at a scale of 2 adds 50.
  // The height is added to, not set, so a second run would grow the bar again.
  bar->sizeDelta.y += belowPx / scale;
}

void GameUi::LateUpdate() {
  engine::RectTransform* content = contentArea.Get();
  if (content == nullptr) return;
  const float width = content->ParentRect().width;
  // On a stretched rect a negative sizeDelta narrows it: a 1600 wide parent with a 1200 limit
  // gives -400.
  const float shrink = width > maxContentWidth ? maxContentWidth - width : 0.0f;
  if (content->sizeDelta.x != shrink) content->sizeDelta.x = shrink;
}

void GameUi::SetLimitType(Common::LimitType type) {
  const bool timed = type == Common::LimitType::Time;
  if (engine::Text* t = limitTitleText.Get()) t->text = timed ? "Time" : "Moves";
  if (engine::Text* t = limitText.Get()) t->fontSize = timed ? kTimeFontSize : movesFontSize;
}

void GameUi::SetLimit(int amount) { SetLimit(std::to_string(amount)); }

void GameUi::SetLimit(const std::string& amount) {
  if (engine::Text* t = limitText.Get()) t->text = amount;
}

void GameUi::SetScore(int score) {
  if (engine::Text* t = scoreText.Get()) t->text = std::to_string(score);
}

GoalList GameUi::Goals() const {
  GoalList list;
  // itemSpacing isn't copied, so lists made here use GoalList's default.
  list.goalGroup = goalGroup;
  list.scoreGoalItem = scoreGoalItem;
  list.scoreGoalItemText = scoreGoalItemText;
  list.scoreGoalOnlyItem = scoreGoalOnlyItem;
  list.scoreGoalOnlyItemText = scoreGoalOnlyItemText;
  list.goalItemTemplate = goalItemTemplate;
  return list;
}

void GameUi::SetGoals(const std::vector<std::shared_ptr<Common::Goal>>& goals, bool scaleImages) {
  const GoalList list = Goals();
  list.SetGoals(goals, scaleImages);
}

std::vector<GoalUiElement*> GameUi::GoalItems() const { return Goals().Items(); }

void GameUi::InitializeProgressBar(int score1, int score2, int score3) {
  if (ProgressBar* bar = progressBar.Get()) bar->Fill(score1, score2, score3);
}

void GameUi::SetProgressBar(int score) {
  if (ProgressBar* bar = progressBar.Get()) bar->UpdateProgressBar(score);
}

void GameUi::UpdateGoals(const Common::GameState& state) { GoalList::UpdateItems(goalGroup, state); }

}  // namespace Tessel::Game::UI
