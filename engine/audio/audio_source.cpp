#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"

namespace engine {

void AudioSource::SetClip(ClipRef clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  if (AudioMixer* m = Audio::Mixer()) m->SetVolume(voice_, volume);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  if (AudioMixer* m = Audio::Mixer()) m->SetPitch(voice_, pitch);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (AudioMixer* m = Audio::Mixer()) m->SetLoop(voice_, loop);
}

void AudioSource::Play() {
  AudioMixer* m = Audio::Mixer();
  if (!m || !IsActiveAndEnabled()) return;
  if (m->IsPaused(voice_)) {
    m->Resume(voice_);
    return;
  }
  m->Stop(voice_);
  PlayParams p;
  p.volume = volume_;
  p.pitch = pitch_;
  p.loop = loop_;
  p.bus = bus;
  voice_ = m->Play(clip_, p);
}

void AudioSource::Stop() {
  if (AudioMixer* m = Audio::Mixer()) m->Stop(voice_);
  voice_ = {};
}

void AudioSource::Pause() {
  if (AudioMixer* m = Audio::Mixer()) m->Pause(voice_);
}

void AudioSource::UnPause() {
  if (AudioMixer* m = Audio::Mixer()) m->Resume(voice_);
}

void AudioSource::FadeTo(float volume, float seconds, FadeEnd end) {
  volume_ = volume;
  if (AudioMixer* m = Audio::Mixer()) m->FadeTo(voice_, volume, seconds, end);
}

void AudioSource::PlayOneShot(const ClipRef& clip, float volumeScale) {
  AudioMixer* m = Audio::Mixer();
  if (!m || !IsActiveAndEnabled()) return;
  PlayParams p;
  p.volume = volume_ * volumeScale;
  p.pitch = pitch_;
  p.bus = bus;
  m->Play(clip, p);
}

bool AudioSource::IsPlaying() const {
  const AudioMixer* m = Audio::Mixer();
  return m && m->IsPlaying(voice_);
}

bool AudioSource::IsPaused() const {
  const AudioMixer* m = Audio::Mixer();
  return m && m->IsPaused(voice_);
}

double AudioSource::Time() const {
  const AudioMixer* m = Audio::Mixer();
  return m ? m->Time(voice_) : 0.0;
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
