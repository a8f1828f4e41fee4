// SoundManager: plays the game's sound effects by name, from anywhere.
//
//   if (auto* sm = SoundManager::instance) sm->PlaySound("CandyMatch");
//
// One per application: the first one becomes `instance` and is kept across
// scene loads; a later one (another scene's copy) destroys its own object.
// Sounds play only while the stored "sound_enabled" is 1, read on every play;
// switching sound off does not stop sounds already playing. Each play takes a
// SoundFx player from the ObjectPool on the manager's object.
//
// Lifetime: `instance` is cleared when that manager is destroyed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace Tessel::Core {

class ObjectPool;

class SoundManager : public engine::Component {
 public:
  static inline SoundManager* instance = nullptr;

  // Configured: the clips; a clip's name is its sound name.
  std::vector<engine::ClipRef> sounds;
  // The pool of SoundFx players on the same object.
  engine::Ref<ObjectPool> soundPool;
  // Filled from `sounds` when the manager first becomes active.
  std::map<std::string, engine::ClipRef, std::less<>> nameToSound;

  // An unregistered name plays nothing (logged once per name).
  void PlaySound(std::string_view soundName, bool loop = false);
  void PlaySound(const engine::ClipRef& clip, bool loop = false);
  // Returns every player of the clip registered under `soundName` to the pool.
  void StopSound(std::string_view soundName);

  void AddSounds(const std::vector<engine::ClipRef>& soundsToAdd);
  void RemoveSounds(const std::vector<engine::ClipRef>& soundsToAdd);

  void SetSoundEnabled(bool soundEnabled);
  void ToggleSound();
  // Through BackgroundMusic::Instance; without one only the stored switch changes.
  void SetMusicEnabled(bool musicEnabled);
  void ToggleMusic();

  // Stored "sound_enabled" is 1.
  [[nodiscard]] static bool IsSoundEnabled();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void WarnUnknown(std::string_view soundName);
  std::set<std::string, std::less<>> warned_;
};

}  // namespace Tessel::Core
