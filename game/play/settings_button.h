// SettingsButton: the in-level settings menu. A round gear below the score row
// opens a small panel with the sound and music switches over a dark backdrop;
// while it is open a timed level's clock waits.
//
//   auto* menu = Game::BuildSettingsButton(popupsCanvas, safeArea);
//   menu->_gameBoard = board;
//   menu->_slotMachineManager = slotMachine;
//
// Opening flips the animator's bool "open" (the panel grows out of the gear),
// fades the backdrop in over kFadeTime and, when the fade ends, lets it take
// the pointer (a press on it closes the menu); closing undoes both. Unless the
// slot machine is shown (it holds the clock itself then), opening stops the
// running countdown and closing starts it again.
//
// The object is named "SettingsButton": the pause popup lifts it over the
// popups while it is open, and has it darkened with the rest of the level under
// its shade (DarkenWith): a bright gear over the paused screen reads as a
// control of the popup, and it takes no presses while the shade is up. It is built on the popups' canvas, right after the
// slot machine, so the open menu covers the machine too; its gear and panel
// follow the level display's safe area, whatever canvas it hangs under. The
// gear fades away while the machine's panel covers its place, unless the menu
// is open.
//
// Lifetime: one per in-level scene; its tween dies with it.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/animated_button.h"

namespace Tessel::Game::Common {
class GameBoard;
}  // namespace Tessel::Game::Common

namespace SlotMachine {
class SlotMachineManager;
}  // namespace SlotMachine

namespace Game {

class SettingsButton : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "SettingsButton";
  static constexpr std::string_view kOpenParameter = "open";
  // Seconds of the backdrop's fade.
  static constexpr float kFadeTime = 0.2f;

  // Configured.
  engine::Ref<engine::Animator> animator;            // bool "open"
  engine::Ref<engine::CanvasGroup> backgroundImage;  // the backdrop
  // Each carries a SpriteSwapper (on it or below it) showing on or off.
  engine::Ref<Tessel::Core::AnimatedButton> soundButton;
  engine::Ref<Tessel::Core::AnimatedButton> musicButton;
  engine::Ref<Tessel::Game::Common::GameBoard> _gameBoard;
  engine::Ref<SlotMachine::SlotMachineManager> _slotMachineManager;
  // Layout: `menuArea` (gear and panel) is kept over `followArea`'s place on
  // screen; `gear` fades while the slot machine covers it.
  engine::Ref<engine::RectTransform> menuArea;
  engine::Ref<engine::RectTransform> followArea;
  engine::Ref<engine::CanvasGroup> gear;

  void ToggleOpen();
  void OnSoundButtonPressed();
  void OnMusicButtonPressed();
  // Sound on exactly when "sound_enabled" is 1, music on exactly when not muted.
  void UpdateButtons();

  [[nodiscard]] bool IsOpen() const { return open_; }
  // Drawn as dark as `shade` (a popup's darkening, black of some alpha) makes
  // what lies under it, and deaf to the pointer, for as long as the shade is
  // there; it follows the shade's fades.
  void DarkenWith(engine::Image* shade);

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void FollowArea();
  void ShowGear();
  void FollowShade();
  void TintGear(float brightness);
  void PauseCountdown(bool open);

  bool open_ = false;
  // Opening stopped a running countdown, so closing owes it a restart.
  bool stoppedCountdown_ = false;
  bool gearHidden_ = false;
  engine::TweenHandle fade_;
  engine::TweenHandle gearFade_;
  engine::ObjectHandle home_;  // the parent it was built under
  engine::Ref<engine::Image> shade_;
  bool shaded_ = false;
  std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>> gearColours_;  // as drawn unshaded
};

// The menu as a last child of `canvas`, closed; `followArea` is the level
// display's safe area. The caller sets the board and the slot machine.
SettingsButton* BuildSettingsButton(engine::SceneObject* canvas, engine::RectTransform* followArea);

}  // namespace Game
