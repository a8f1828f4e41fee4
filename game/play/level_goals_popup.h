// LevelGoalsPopup, "Popups/LevelGoalsPopup": shows the level's goals when a level
// starts or restarts, closes itself after kShowTime and starts play.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "game/common/goal.h"
#include "game/core/popup.h"
#include "game/play/goal_ui_element.h"

namespace Tessel::Game::Popups {

class LevelGoalsPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/LevelGoalsPopup";
  static constexpr double kShowTime = 2.4;

  // Configured.
  UI::GoalList goals;
  engine::Ref<engine::Text> levelText;

  void SetGoals(const std::vector<std::shared_ptr<Common::Goal>>& levelGoals);
  void SetLevel(int levelId);

 protected:
  void Start() override;
  // Closed early (the pause button): play starts all the same.
  void OnDestroy() override;

 private:
  engine::Task<> CloseAfterShowTime();
  void StartGameOnce();
  bool started_ = false;
};

void RegisterLevelGoalsPopupTemplate();

}  // namespace Tessel::Game::Popups
