/*
 * Builds the sound and music objects in code and registers the builders under template names. The
 * manager's object carries the pool and the clip list, the pool is given the SoundFx template for
 * its players, and the music object holds one child per track. The templates must be registered
 * before a scene builder instantiates them.
 */
#include "game/core/sound_templates.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/object_pool.h"
#include "game/core/background_music.h"
#include "game/core/sound_fx.h"
#include "game/core/sound_manager.h"

namespace Tessel::Core {

namespace {

// Loops played by their own sources (reels, prize wheel), registered too so
// they can also be played by name.
constexpr std::array<std::string_view, 2> kExtraSounds = {"ReelSpin", "WheelSpin"};

// The clip name also names the track's child object; volume goes to BackgroundMusic, not to the
// source.
struct Track {
  MusicType type;
  std::string_view clip;
  float volume;
};
constexpr std::array<Track, 2> kTracks = {Track{MusicType::lobby, "lobby", 0.7f},
                                          Track{MusicType::ingame, "ingame", 0.6f}};

engine::SceneObject* BuildSoundManager(engine::World& world, engine::SceneObject* parent) {
  engine::SceneObject* object = world.CreateObject("SoundManager", parent);
  // The pool first: the manager takes it when it wakes.
  auto* pool = object->AddComponent<ObjectPool>();
  // PlaySound expects a SoundFx component on the pool's objects, which this template provides.
  pool->prefab = std::string(kSoundFxTemplate);
  pool->initialSize = kSoundPoolSize;
  auto* manager = object->AddComponent<SoundManager>();
  // 24 + 2 = 26 slots, so the two loops below never reallocate.
  manager->sounds.reserve(kSoundNames.size() + kExtraSounds.size());
  for (std::string_view name : kSoundNames) manager->sounds.push_back(engine::AudioClips::Sound(name));
  for (std::string_view name : kExtraSounds) manager->sounds.push_back(engine::AudioClips::Sound(name));
  return object;
}

engine::SceneObject* BuildSoundFx(engine::World& world, engine::SceneObject* parent) {
  engine::SceneObject* object = world.CreateObject("SoundFx", parent);
  // Effects here, Music for the tracks below, which keeps the two on separate buses.
  object->AddComponent<engine::AudioSource>()->bus = engine::AudioBus::Effects;
  // After the AudioSource, because SoundFx::Awake looks that up on the same object.
  object->AddComponent<SoundFx>();
  return object;
}

engine::SceneObject* BuildBackgroundMusic(engine::World& world, engine::SceneObject* parent) {
  engine::SceneObject* object = world.CreateObject("BackgroundMusic", parent);
  auto* music = object->AddComponent<BackgroundMusic>();
  for (const Track& track : kTracks) {
    engine::SceneObject* child = world.CreateObject(std::string(track.clip), object);
    auto* source = child->AddComponent<engine::AudioSource>();
    source->bus = engine::AudioBus::Music;
    source->SetLoop(true);
    // Decoded off the first frame's path; the track starts when it is ready.
    source->SetClip(engine::AudioClips::MusicInBackground(track.clip));
    music->musicDatas.push_back(MusicData{track.type, source, track.volume});
  }
  return object;
}

}  // namespace

void RegisterSoundTemplates() {
  engine::Templates::Register(std::string(kSoundManagerTemplate), BuildSoundManager);
  engine::Templates::Register(std::string(kSoundFxTemplate), BuildSoundFx);
  engine::Templates::Register(std::string(kBackgroundMusicTemplate), BuildBackgroundMusic);
}

}  // namespace Tessel::Core
