// Ambient motion on the map that only runs where the player can see it. The map
// is much taller than the screen: a glow turning or an avatar bobbing above the
// fold changes nothing a player sees, yet every move of a UI object has the
// whole map laid out and drawn again.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace Tessel::Game::UI {

// Whether a rectangle in screen pixels reaches into the screen. With no screen
// size known yet everything counts as seen.
[[nodiscard]] bool SeenOnScreen(const engine::Rect& screenRect);

// Runs the Animator on its object at `speed` while the object's rectangle is on
// screen, and holds it still (speed 0, where it stands) while it is not.
class OnScreenAnimator : public engine::Component {
 public:
  float speed = 1.0f;

  // Whether the animator ran on the last frame.
  [[nodiscard]] bool Running() const { return running_; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Follow();
  engine::Ref<engine::Animator> animator_;
  bool running_ = true;
};

// Turns its object at a steady speed while its rectangle is on screen, and holds
// it where it stands while it is not. For a picture that looks the same after
// `period` degrees (twelve rays: 30), the angle stays within one period and moves
// in steps of `step` degrees, so the handful of angles it ever shows can be drawn
// from copies turned once instead of being turned anew on every frame.
class TurnOnScreen : public engine::Component {
 public:
  float degreesPerSecond = -45.0f;
  float period = 360.0f;
  float step = 0.75f;

  [[nodiscard]] bool Running() const { return running_; }

 protected:
  void Update() override;

 private:
  double turned_ = 0.0;  // degrees turned while seen, within one period
  bool running_ = true;
};

}  // namespace Tessel::Game::UI
