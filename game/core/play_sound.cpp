/*
 * Forwards each request to the current SoundManager, read anew on every call so no pointer is
 * kept; Play and PlayLooped differ only in the looping flag.
 */
#include "game/core/play_sound.h"

#include "game/core/sound_manager.h"

namespace Tessel::Core {

void PlaySound::Play(std::string_view soundName) {
  if (SoundManager* sm = SoundManager::instance) sm->PlaySound(soundName, false);
}

void PlaySound::PlayLooped(std::string_view soundName) {
  if (SoundManager* sm = SoundManager::instance) sm->PlaySound(soundName, true);
}

void PlaySound::Stop(std::string_view soundName) {
  if (SoundManager* sm = SoundManager::instance) sm->StopSound(soundName);
}

}  // namespace Tessel::Core
