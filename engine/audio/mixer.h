// AudioMixer: a fixed pool of voices mixed into stereo float at kMixRate.
//
//   Index
//   - VoiceHandle, PlayParams   what Play takes and gives
//   - AudioMixer                main-thread control, audio-thread Mix
//   - PlayRecord, PlayListener  what a recording backend sees
//
// Threads: every method except Mix is for the main thread. Mix runs on the
// audio device's thread (or in a test). One mutex guards the voices; the main
// thread holds it for a few field writes, Mix for one buffer (microseconds).
//
// Voices: Play takes the first free voice; when none is free the oldest
// effect voice is stolen (StealPolicy::StealOldest) or the play is refused
// (StealPolicy::Refuse). Music voices are never stolen. Nothing is allocated
// per play: the voices and their clip references are sized at construction.
//
// Pitch resamples with linear interpolation: pitch 2 plays twice as fast and
// ends in half the time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace engine {

enum class AudioBus : std::uint8_t { Effects, Music };
// What happens when a fade reaches its volume.
enum class FadeEnd : std::uint8_t { Hold, Pause, Stop };
enum class StealPolicy : std::uint8_t { StealOldest, Refuse };

// A playing voice. Stale handles (the voice ended, was stolen or stopped) are
// harmless: queries read "not playing" and commands do nothing.
struct VoiceHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: null
  [[nodiscard]] bool IsNull() const { return generation == 0; }
  bool operator==(const VoiceHandle&) const = default;
};

struct PlayParams {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed, clamped to [kMinPitch, kMaxPitch]
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
  float fadeInSeconds = 0.0f;  // volume rises from 0
  bool startPaused = false;
};

// One Play call, as a recording backend keeps it.
struct PlayRecord {
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
  Micros worldTime = 0;       // frame time of the current world, 0 without one
  std::int64_t mixFrame = 0;  // frames mixed before this play
  bool started = false;       // false: empty clip or no voice free
};

class PlayListener {
 public:
  virtual ~PlayListener() = default;
  virtual void OnPlay(const PlayRecord& record) = 0;
};

class AudioMixer {
 public:
  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 8.0f;

  explicit AudioMixer(int voices = 32);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer();

  // --- voices (main thread) ---------------------------------------------------------
  // Null handle for an empty clip or when no voice can be had.
  VoiceHandle Play(const ClipRef& clip, const PlayParams& params = {});
  void Stop(VoiceHandle voice);
  void Pause(VoiceHandle voice);
  void Resume(VoiceHandle voice);
  void SetVolume(VoiceHandle voice, float volume);  // also cancels a fade
  void SetPitch(VoiceHandle voice, float pitch);
  void SetLoop(VoiceHandle voice, bool loop);
  // Moves the volume linearly to `volume` over `seconds` of mixed audio.
  void FadeTo(VoiceHandle voice, float volume, float seconds, FadeEnd end = FadeEnd::Hold);
  void StopAll();

  [[nodiscard]] bool IsPlaying(VoiceHandle voice) const;  // sounding now (not paused, not ended)
  [[nodiscard]] bool IsPaused(VoiceHandle voice) const;
  [[nodiscard]] bool IsAlive(VoiceHandle voice) const;  // playing or paused
  [[nodiscard]] float Volume(VoiceHandle voice) const;  // current, fades included; 0 when gone
  [[nodiscard]] double Time(VoiceHandle voice) const;   // seconds into the clip; 0 when gone
  [[nodiscard]] const AudioClip* Clip(VoiceHandle voice) const;

  // --- mix settings -----------------------------------------------------------------
  void SetBusVolume(AudioBus bus, float volume);
  [[nodiscard]] float BusVolume(AudioBus bus) const;
  void SetMasterVolume(float volume);
  void SetStealPolicy(StealPolicy policy);

  // --- counters ---------------------------------------------------------------------
  [[nodiscard]] int VoiceCount() const { return int(voices_.size()); }
  [[nodiscard]] int ActiveVoices() const;
  [[nodiscard]] std::int64_t MixedFrames() const;
  [[nodiscard]] int RefusedPlays() const;
  [[nodiscard]] int StolenVoices() const;

  // --- audio thread -----------------------------------------------------------------
  // Writes `frames` stereo frames (2 * frames floats) to `out`, replacing what was there.
  void Mix(float* out, int frames);

  // Moves every voice on by `frames` without producing sound (backends with no
  // output): the cost is per voice, not per frame. Ends, loops and fades land
  // where Mix would put them, give or take a frame.
  void Skip(std::int64_t frames);

  // Main thread, once a frame: lets go of the clips of voices that ended.
  void ReleaseFinished();
  void SetListener(PlayListener* listener) { listener_ = listener; }

 private:
  enum class State : std::uint8_t { Free, Playing, Paused, Ended };
  struct Voice {
    const AudioClip* clip = nullptr;
    double position = 0.0;  // in clip frames
    float pitch = 1.0f;
    float volume = 1.0f;
    float fadeTarget = 1.0f;
    float fadeStep = 0.0f;  // per mixed frame; 0: no fade
    std::uint64_t startSerial = 0;
    std::uint32_t generation = 0;
    State state = State::Free;
    FadeEnd fadeEnd = FadeEnd::Hold;
    AudioBus bus = AudioBus::Effects;
    bool loop = false;
  };

  [[nodiscard]] Voice* Find(VoiceHandle h);
  [[nodiscard]] const Voice* Find(VoiceHandle h) const;
  int PickVoice();
  void MixVoice(Voice& v, float* out, int frames, float gain);
  static void AdvancePosition(Voice& v, double frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<ClipRef> clipRefs_;  // keeps each voice's clip alive; main thread only
  float busVolume_[2] = {1.0f, 1.0f};
  float master_ = 1.0f;
  std::uint64_t serial_ = 0;
  std::int64_t mixedFrames_ = 0;
  int refused_ = 0;
  int stolen_ = 0;
  StealPolicy policy_ = StealPolicy::StealOldest;
  PlayListener* listener_ = nullptr;
};

}  // namespace engine
