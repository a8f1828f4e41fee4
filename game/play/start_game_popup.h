// StartGamePopup, "Popups/StartGamePopup": opened by the level map for a level
// button; shows the level's number, its best stars and its goals, and its play
// button goes to the game scene with that level selected.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/popup.h"
#include "game/core/scene_transition.h"
#include "game/play/goal_ui_element.h"

namespace Tessel::Game::Popups {

class StartGamePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/StartGamePopup";
  static constexpr std::string_view kGameScene = "GameScene";

  // Configured.
  engine::Ref<engine::Text> levelText;
  std::array<engine::Ref<engine::Image>, 3> stars;
  std::string onStarSprite = "art/ui/star_on.svg";
  std::string offStarSprite = "art/ui/star_off.svg";
  UI::GoalList goals;
  engine::Ref<Tessel::Core::SceneTransition> sceneTransition;
  engine::Ref<engine::Text> errorText;  // shown instead of the goals for a level that does not read

  // Run-time state: the level shown (0 until loaded).
  int numLevel = 0;

  // Reads "Levels/<levelNum>" and shows it; false (with the error line shown
  // and the play button refused) when the file does not read.
  bool LoadLevelData(int levelNum);
  void OnPlayButtonPressed();
  void OnCloseButtonPressed();

 private:
  bool loaded_ = false;
};

void RegisterStartGamePopupTemplate();

}  // namespace Tessel::Game::Popups
