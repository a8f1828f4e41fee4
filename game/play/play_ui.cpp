/*
 * Forwards a sound request to the current SoundManager, or drops it when none exists.
 */
#include "game/play/play_ui.h"

#include "game/core/sound_manager.h"

namespace Tessel::Game::PlayUi {

void PlaySound(std::string_view soundName, bool loop) {
  if (auto* manager = Tessel::Core::SoundManager::instance) manager->PlaySound(soundName, loop);
}

}  // namespace Tessel::Game::PlayUi
