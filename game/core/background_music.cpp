/*
 * Plays one track at a time and changes tracks by chaining two volume tweens: when the fade-out
 * completes, the old source is paused and the new entry starts. Until then currentMusicData still
 * names the old track. The mute switch is read from the preferences at each decision, not cached
 * here.
 */
#include "game/core/background_music.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/storage/prefs.h"

namespace Tessel::Core {

bool BackgroundMusic::IsMutedStored() { return engine::Prefs::GetInt(kMusicEnabled) == 0; }

void BackgroundMusic::StoreMuted(bool mute) {
  engine::Prefs::SetInt(kMusicEnabled, mute ? 0 : 1);
  engine::Prefs::SaveSoon();
}

void BackgroundMusic::Awake() {
  // A second player leaves Instance alone and is not kept across scene loads; the check in
  // OnDestroy stops its end from clearing the first one's pointer.
  if (Instance != nullptr && Instance != this) return;
  Instance = this;
  Object().DontDestroyOnLoad();
}

void BackgroundMusic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

engine::TweenHandle BackgroundMusic::VolumeTween(MusicData* entry, float from, float to) {
  engine::Ref<engine::AudioSource> source = entry->AudioSource;
  // Dies with this object, so the callbacks never outlive `this`.
  return engine::Tweens::Float(
      Object().Handle(), [from] { return from; },
      [source](float v) {
        if (engine::AudioSource* s = source.Get()) s->SetVolume(v);
      },
      to, kFadeTime);
}

void BackgroundMusic::Play(MusicType musicType) {
  // Asking for the current track again leaves it running without a new fade.
  if (currentMusicData != nullptr && currentMusicData->MusicType == musicType) return;
  MusicData* next = nullptr;
  for (MusicData& entry : musicDatas) {
    if (entry.MusicType == musicType) {
      next = &entry;
      break;
    }
  }
  if (next == nullptr) {
    engine::LogWarning("BackgroundMusic: no track of type " + std::to_string(int(musicType)));
    return;
  }
  // While muted there is nothing audible to fade, so the new entry becomes current at once.
  if (currentMusicData != nullptr && !Muted()) {
    MusicData* previous = currentMusicData;
    fade_ = VolumeTween(previous, previous->Volume, 0.0f);
    fade_.OnComplete([this, previous, next] {
      if (engine::AudioSource* s = previous->AudioSource.Get()) s->Pause();
      StartEntry(next);
    });
    return;
  }
  StartEntry(next);
}

void BackgroundMusic::StartEntry(MusicData* entry) {
  currentMusicData = entry;
  engine::AudioSource* source = entry->AudioSource.Get();
  if (source == nullptr) return;
  source->SetVolume(0.0f);
  if (!Muted()) source->Play();
  // The volume rises even while muted, so a later Mute(false) only has to call Play for the track
  // to be heard at its configured level.
  fade_ = VolumeTween(entry, 0.0f, entry->Volume);
}

void BackgroundMusic::Mute(bool mute) {
  StoreMuted(mute);
  if (currentMusicData == nullptr) return;
  engine::AudioSource* source = currentMusicData->AudioSource.Get();
  if (source == nullptr) return;
  if (mute) {
    source->Pause();
  } else if (!source->IsPlaying()) {
    // Play on a sounding track would start it over.
    source->Play();
  }
}

}  // namespace Tessel::Core
