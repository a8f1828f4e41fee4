// BackgroundMusic: the music player with one track per MusicType.
//
//   BackgroundMusic::Instance->Play(MusicType::ingame);
//
// One per application: the first one becomes `Instance` and is kept across
// scene loads; a later copy does nothing. Switching tracks fades the playing
// one out over 0.2 s and pauses it, then the new one fades in over 0.2 s (it
// resumes where it was if it played before). Music is muted while the stored
// "music_enabled" is 0; a muted track is made current but not started.
//
// Lifetime: `Instance` is cleared when that player is destroyed. The entries'
// sources are children of the player's object.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/tween.h"
#include "game/core/pref_keys.h"

namespace Tessel::Core {

enum class MusicType : std::int32_t { lobby = 0, ingame = 1 };

struct MusicData {
  Core::MusicType MusicType = Core::MusicType::lobby;
  // The source that plays this track.
  engine::Ref<engine::AudioSource> AudioSource;
  // The volume the track fades up to.
  float Volume = 1.0f;
};

class BackgroundMusic : public engine::Component {
 public:
  static constexpr std::string_view kMusicEnabled = Tessel::Game::Common::PrefKeys::kMusicEnabled;
  // Seconds of each fade.
  static constexpr float kFadeTime = 0.2f;

  static inline BackgroundMusic* Instance = nullptr;

  // Configured before the component wakes; not changed afterwards
  // (currentMusicData points into it).
  std::vector<MusicData> musicDatas;
  // The entry playing now; empty at start.
  MusicData* currentMusicData = nullptr;

  [[nodiscard]] bool Muted() const { return IsMutedStored(); }
  void Play(MusicType musicType);
  // Stores the switch (saved at once) and pauses or starts the current track.
  void Mute(bool mute);

  // The stored switch, for callers without a player.
  [[nodiscard]] static bool IsMutedStored();
  static void StoreMuted(bool mute);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void StartEntry(MusicData* entry);
  engine::TweenHandle VolumeTween(MusicData* entry, float from, float to);

  engine::TweenHandle fade_{};
};

}  // namespace Tessel::Core
