// InGameSettingsPopup, "Popups/InGameSettingsPopup": the pause menu of a level,
// with the lives left, the sound and music switches and the way out of the level.
//
// While it is open the in-level settings menu's button ("SettingsButton"), if
// the scene has one, is moved over the popups' canvas, drawn darkened with the
// level under this popup's shade and not pressable; leaving through the exit
// button puts it back on the in-level canvas.
#pragma once

#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/animated_button.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class InGameSettingsPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/InGameSettingsPopup";
  static constexpr std::string_view kSettingsButton = "SettingsButton";
  static constexpr std::string_view kPopupCanvas = "Canvas";
  static constexpr std::string_view kGameUiCanvas = "GameUICanvas";

  // Configured; each carries a SpriteSwapper (on it or below it) for its state.
  engine::Ref<Tessel::Core::AnimatedButton> soundButton;
  engine::Ref<Tessel::Core::AnimatedButton> musicButton;
  // How many lives the player has, shown while the level is paused.
  engine::Ref<engine::Text> livesText;

  void OnSoundButtonPressed();
  void OnMusicButtonPressed();
  void OnExitButtonPressed();
  // Sound on when "sound_enabled" is 1, music on when not muted.
  void UpdateButtons();

 protected:
  void Start() override;

 private:
  // The darkening the scene opened this popup over, or nullptr.
  [[nodiscard]] engine::Image* OwnShade() const;
};

void RegisterInGameSettingsPopupTemplate();

}  // namespace Tessel::Game::Popups
