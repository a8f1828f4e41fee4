// AudioSource: a component that plays one clip through the mixer.
//
// Volume, pitch and loop are properties because they reach the playing voice at
// once. Disabling or destroying the source stops its voice (a pooled sound
// player returned to its pool goes quiet). Play while the object is inactive,
// or while audio is closed, does nothing.
#pragma once

#include "engine/audio/mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Configured.
  bool playOnEnable = false;
  AudioBus bus = AudioBus::Effects;

  [[nodiscard]] const ClipRef& Clip() const { return clip_; }
  // A different clip stops what is playing.
  void SetClip(ClipRef clip);
  // A clip still decoding: Clip() is null and Play waits until it is ready
  // (the audio system looks once a frame), then plays it.
  void SetClip(PendingClip clip);
  // Called once a frame by the audio system: sources whose clip is ready play.
  static void AdoptDecodedClips();
  [[nodiscard]] float Volume() const { return volume_; }
  void SetVolume(float volume);
  [[nodiscard]] float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  [[nodiscard]] bool Loop() const { return loop_; }
  void SetLoop(bool loop);

  // From the start; a paused source resumes where it was instead.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Fades the volume (the property follows at once; the voice over `seconds`).
  void FadeTo(float volume, float seconds, FadeEnd end = FadeEnd::Hold);
  // A clip on its own voice at this source's volume × volumeScale and pitch; it
  // is not stopped by Stop and ignores loop.
  void PlayOneShot(const ClipRef& clip, float volumeScale = 1.0f);

  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] bool IsPaused() const;
  [[nodiscard]] double Time() const;  // seconds into the clip
  [[nodiscard]] VoiceHandle Voice() const { return voice_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // True once the pending clip, if any, is the clip.
  bool AdoptPending();

  ClipRef clip_;
  PendingClip pending_;
  bool playWhenReady_ = false;
  VoiceHandle voice_{};
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
};

}  // namespace engine
