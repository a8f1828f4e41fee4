// Audio output: one mixer per process, fed to a backend.
//
//   Index
//   - AudioBackendKind, Audio   open/close, the mixer, one-shots, music
//   - HeadlessAudio             mixes by hand and records plays (tests)
//   - AudioSystem               a WorldSystem that opens audio and steps it
//
// Backends:
//   Device   the SDL audio device, mixed in SDL's callback. When no device opens
//            (no sound card) it falls back to Null, with one log line. Works with
//            SDL_AUDIODRIVER=dummy.
//   Null     no output; voices still advance with the frame clock (without
//            mixing), so sounds end on time and nothing waits forever on them.
//   Headless like Null, and it records every play; tests may also mix by hand.
//
// The app adds an AudioSystem to its world (it opens audio, a Device in the
// background, and at the end of every frame calls Audio::Update). Everything
// here is harmless while audio is closed: plays return null handles.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace engine {

enum class AudioBackendKind : std::uint8_t { Device, Null, Headless };

class HeadlessAudio;

class Audio {
 public:
  // Closes what was open first. True when the asked-for backend runs (a Device
  // that fell back to Null gives false; audio still works silently).
  static bool Open(AudioBackendKind kind, int voices = 32);
  // The Device backend, opened on a worker thread: finding a sound server or
  // card can take a tenth of a second, which start-up need not wait for. Until
  // it is open, plays wait in the mixer; Update takes the outcome over (Null,
  // with its log line, when there is no device).
  static void OpenInBackground(int voices = 32);
  // True while a device from OpenInBackground is still being opened.
  [[nodiscard]] static bool DeviceOpening();
  // Waits for a device being opened and takes the outcome over.
  static void FinishOpening();
  static void Close();
  [[nodiscard]] static bool IsOpen();
  [[nodiscard]] static AudioBackendKind Backend();
  // nullptr while closed.
  [[nodiscard]] static AudioMixer* Mixer();
  // The headless backend, nullptr with any other.
  [[nodiscard]] static HeadlessAudio* Headless();

  // Main thread, once a frame with its duration: backends without a device move
  // the voices on that much; voices that ended let go of their clips.
  static void Update(Micros delta);

  // --- shortcuts ------------------------------------------------------------------
  static VoiceHandle Play(const ClipRef& clip, const PlayParams& params = {});
  static VoiceHandle PlayOneShot(const ClipRef& clip, float volume = 1.0f, float pitch = 1.0f);

  // --- music: one track at a time, looped ------------------------------------------
  // The same track again only sets its volume (and resumes it if paused); another
  // track fades the old one out while the new one fades in.
  static void PlayMusic(const ClipRef& clip, float volume = 1.0f, float fadeSeconds = 0.5f);
  static void StopMusic(float fadeSeconds = 0.5f);
  static void PauseMusic();
  static void ResumeMusic();
  [[nodiscard]] static VoiceHandle MusicVoice();

 private:
  static void SettleBackend();
  static void AdoptOpening(bool wait);
};

// The backend for tests and headless runs.
class HeadlessAudio {
 public:
  // Mixes `frames` frames now and returns them (2 * frames samples), valid until
  // the next call.
  std::span<const float> Mix(int frames);
  // Moves the voices on by `seconds` (whole frames) without mixing them.
  void Advance(double seconds);

  // Every play since the last ClearPlayed (it grows; long runs clear it).
  [[nodiscard]] const std::vector<PlayRecord>& Played() const { return recorder_.played; }
  void ClearPlayed() { recorder_.played.clear(); }
  // Names of the clips whose plays started, in order.
  [[nodiscard]] std::vector<std::string> PlayedNames() const;
  [[nodiscard]] int CountPlayed(std::string_view clip) const;

  // When true (the default) each frame moves the voices on by the frame's
  // duration, so they end in game time. Tests that mix by hand turn it off.
  bool followFrameClock = true;

 private:
  friend class Audio;
  struct Recorder : PlayListener {
    void OnPlay(const PlayRecord& r) override { played.push_back(r); }
    std::vector<PlayRecord> played;
  };
  explicit HeadlessAudio(AudioMixer& mixer);
  void FollowClock(Micros delta);
  void MixAway(std::int64_t frames);

  AudioMixer& mixer_;
  Recorder recorder_;
  std::vector<float> buffer_;
  Micros clockMicros_ = 0;
  std::int64_t clockFrames_ = 0;
};

// Opens audio for as long as it lives and steps it at the end of each frame.
//   AudioSystem audio(AudioBackendKind::Device);  world.AddSystem(&audio);
class AudioSystem final : public WorldSystem {
 public:
  explicit AudioSystem(AudioBackendKind kind = AudioBackendKind::Device, int voices = 32);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void EndFrame(World& world) override;
};

}  // namespace engine
