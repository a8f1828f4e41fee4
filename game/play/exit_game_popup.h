// ExitGamePopup, "Popups/ExitGamePopup": leaving a level costs a life; the exit
// button then changes the scene to the level map through its SceneTransition.
#pragma once

#include <string_view>

#include "engine/core/handle.h"
#include "game/core/popup.h"
#include "game/core/scene_transition.h"

namespace Tessel::Game::Popups {

// The level map, where the exit and end popups lead.
inline constexpr std::string_view kLevelMapScene = "LevelScene";

class ExitGamePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/ExitGamePopup";

  // Configured: the scene change of the exit button.
  engine::Ref<Tessel::Core::SceneTransition> sceneTransition;

  void OnExitButtonPressed();
  void OnCloseButtonPressed();

 private:
  bool leaving_ = false;
};

void RegisterExitGamePopupTemplate();

}  // namespace Tessel::Game::Popups
