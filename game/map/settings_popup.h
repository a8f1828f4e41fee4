// SettingsPopup, "Popups/SettingsPopup": the home screen's settings. The player
// picks the avatar (girl or boy), switches sound and music (sliders used as
// switches, 0 or 1), resets the level progress (once per opening), and reads
// the help and about texts. Save stores the choices and closes; the close
// button leaves everything as it was.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle_group.h"
#include "game/core/animated_button.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class SettingsPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/SettingsPopup";
  // Levels whose stars the reset deletes (1 to kResetLevels).
  static constexpr int kResetLevels = 30;

  engine::Ref<engine::ToggleGroup> avatarToggleGroup;
  engine::Ref<engine::Slider> soundSlider;
  engine::Ref<engine::Slider> musicSlider;
  engine::Ref<Tessel::Core::AnimatedButton> resetProgressButton;
  engine::Ref<engine::Image> resetProgressImage;
  std::string resetProgressDisabledSprite = "art/ui/button_blue.svg";
  int currentAvatar = 0;
  int currentSound = 0;
  int currentMusic = 0;

  void OnSaveButtonPressed();
  void OnCloseButtonPressed();
  void OnResetProgressButtonPressed();
  void OnHelpButtonPressed();
  void OnInfoButtonPressed();
  void OnGirlAvatarSelected();
  void OnBoyAvatarSelected();
  void OnSoundSliderValueChanged();
  void OnMusicSliderValueChanged();

  // "Version " and the game's version, the middle line of the about text.
  [[nodiscard]] static std::string AboutText();

 protected:
  void Start() override;
};

inline constexpr std::string_view kGameVersion = "1.0.0";

void RegisterSettingsPopupTemplate();

}  // namespace Tessel::Game::Popups
