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

}  // namespace Tessel::Game::UI
