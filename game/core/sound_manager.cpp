/*
 * Maps sound names to clips and plays them on players borrowed from a pool. Awake settles which
 * manager is kept and prepares the pool, Start fills the name map, and a play by name looks up its
 * clip and goes through the ClipRef overload, where the stored switch is checked. The music
 * methods do not touch the pool; they pass on to BackgroundMusic.
 */
#include "game/core/sound_manager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/storage/prefs.h"
#include "game/core/object_pool.h"
#include "game/core/background_music.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_fx.h"

namespace Tessel::Core {

namespace PrefKeys = Tessel::Game::Common::PrefKeys;

void SoundManager::Awake() {
  if (instance != nullptr && instance != this) {
    Object().Destroy();
    return;
  }
  instance = this;
  if (Object().Parent() != nullptr) engine::LogWarning("SoundManager is not a root object; it is made one to be kept");
  Object().DontDestroyOnLoad();
  soundPool = GetComponent<ObjectPool>();
  if (ObjectPool* pool = soundPool.Get()) {
    pool->Initialize();
  } else {
    engine::LogError("SoundManager has no ObjectPool on its object; it plays nothing");
  }
}

// BuildSoundManager fills sounds after AddComponent, so an Awake that ran at once would find the
// list empty.
void SoundManager::Start() { AddSounds(sounds); }

void SoundManager::OnDestroy() {
  // A destroyed duplicate must not clear the pointer to the kept manager.
  if (instance == this) instance = nullptr;
}

bool SoundManager::IsSoundEnabled() { return engine::Prefs::GetInt(PrefKeys::kSoundEnabled) == 1; }

void SoundManager::PlaySound(std::string_view soundName, bool loop) {
  auto it = nameToSound.find(soundName);
  if (it == nameToSound.end()) {
    // Logged even while sound is off, as the switch is checked only in the other overload.
    WarnUnknown(soundName);
    return;
  }
  PlaySound(it->second, loop);
}

void SoundManager::PlaySound(const engine::ClipRef& clip, bool loop) {
  if (!IsSoundEnabled() || !clip) return;
  ObjectPool* pool = soundPool.Get();
  if (pool == nullptr) return;
  engine::SceneObject* player = pool->GetObject();
  if (player == nullptr) return;
  if (auto* fx = player->GetComponent<SoundFx>()) {
    fx->Play(clip, loop);
  } else {
    engine::LogError("SoundManager: the pooled player has no SoundFx");
    // Without a SoundFx nothing would time its return, so it goes back now.
    pool->ReturnObject(player);
  }
}

void SoundManager::StopSound(std::string_view soundName) {
  auto it = nameToSound.find(soundName);
  if (it == nameToSound.end()) {
    WarnUnknown(soundName);
    return;
  }
  ObjectPool* pool = soundPool.Get();
  if (pool == nullptr) return;
  std::vector<SoundFx*> players;
  pool->Object().GetComponentsInChildren<SoundFx>(players);
  for (SoundFx* fx : players) {
    engine::AudioSource* source = fx->audioSource.Get();
    // Compares clips, not names, so players started through the ClipRef overload stop too.
    if (source != nullptr && source->Clip() == it->second) pool->ReturnObject(&fx->Object());
  }
}

void SoundManager::AddSounds(const std::vector<engine::ClipRef>& soundsToAdd) {
  for (const engine::ClipRef& clip : soundsToAdd) {
    // A later clip of the same name replaces the earlier one.
    if (clip) nameToSound[clip->Name()] = clip;
  }
}

void SoundManager::RemoveSounds(const std::vector<engine::ClipRef>& soundsToAdd) {
  for (const engine::ClipRef& clip : soundsToAdd) {
    if (!clip) continue;
    // Goes by name alone: the entry is removed even when it holds a different clip.
    if (auto it = nameToSound.find(clip->Name()); it != nameToSound.end()) nameToSound.erase(it);
  }
}

void SoundManager::SetSoundEnabled(bool soundEnabled) {
  engine::Prefs::SetInt(PrefKeys::kSoundEnabled, soundEnabled ? 1 : 0);
}

void SoundManager::ToggleSound() {
  engine::Prefs::SetInt(PrefKeys::kSoundEnabled, 1 - engine::Prefs::GetInt(PrefKeys::kSoundEnabled));
}

void SoundManager::SetMusicEnabled(bool musicEnabled) {
  if (BackgroundMusic* music = BackgroundMusic::Instance) {
    music->Mute(!musicEnabled);
  } else {
    BackgroundMusic::StoreMuted(!musicEnabled);
  }
}

void SoundManager::ToggleMusic() {
  if (BackgroundMusic* music = BackgroundMusic::Instance) {
    music->Mute(!music->Muted());
  } else {
    BackgroundMusic::StoreMuted(!BackgroundMusic::IsMutedStored());
  }
}

void SoundManager::WarnUnknown(std::string_view soundName) {
  // PlaySound and StopSound share this set, so a name unknown to both is logged once.
  if (warned_.insert(std::string(soundName)).second) {
    engine::LogWarning("SoundManager: no sound named \"" + std::string(soundName) + "\"");
  }
}

}  // namespace Tessel::Core
