/*
 * Stops a level start when no life is stored, sending the player to the lives popup, and words the
 * life count for display.
 */
#include "game/core/lives_gate.h"

#include "game/core/lives_system.h"
#include "game/core/shop_hooks.h"

namespace Tessel::Core {

bool HasLifeToPlay(BaseScene& scene) {
  if (Tessel::Game::Common::LivesSystem::CurrentLives() >= 1) return true;
  OpenLivesPopup(scene);
  return false;
}

std::string LivesLeftText(int lives) {
  if (lives <= 0) return "No lives left";
  return std::to_string(lives) + (lives == 1 ? " life left" : " lives left");
}

}  // namespace Tessel::Core
