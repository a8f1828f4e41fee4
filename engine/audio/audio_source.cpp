/*
 * Turns a component's requests into commands on the one mixer voice it remembers in voice_.
 * Volume, pitch and loop are stored here first and then forwarded, so they survive while there is
 * no mixer and the next Play hands them over. A clip still decoding sits in pending_: Play then
 * queues the source in a shared list, and AdoptDecodedClips starts each queued source once its
 * future is ready.
 */
#include "engine/audio/audio_source.h"

#include <chrono>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

namespace {
// Sources asked to play while their clip decodes.
std::vector<Ref<AudioSource>>& Waiting() {
  static std::vector<Ref<AudioSource>> waiting;
  return waiting;
}
}  // namespace

void AudioSource::SetClip(ClipRef clip) {
  pending_ = {};
  playWhenReady_ = false;
  // Setting the same clip again leaves its voice playing, although a pending clip and a waiting
  // play have already been dropped above.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetClip(PendingClip clip) {
  if (clip.valid() && clip.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    SetClip(clip.get());
    return;
  }
  Stop();
  clip_ = nullptr;
  pending_ = std::move(clip);
}

bool AudioSource::AdoptPending() {
  if (!pending_.valid()) return true;
  if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  clip_ = pending_.get();
  pending_ = {};
  return true;
}

void AudioSource::AdoptDecodedClips() {
  auto& waiting = Waiting();
  // Play, Stop, Play during one decode queues a source twice: the first entry plays and clears
  // playWhenReady_, so the second is dropped. The Play below does not append to the list being
  // filtered, because AdoptPending has already emptied pending_.
  std::erase_if(waiting, [](const Ref<AudioSource>& ref) {
    AudioSource* s = ref.Get();
    if (s == nullptr || !s->playWhenReady_) return true;
    if (!s->AdoptPending()) return false;
    s->playWhenReady_ = false;
    s->Play();
    return true;
  });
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
  if (!AdoptPending()) {
    if (!playWhenReady_) Waiting().emplace_back(this);
    playWhenReady_ = true;
    return;
  }
  if (m->IsPaused(voice_)) {
    m->Resume(voice_);
    return;
  }
  // The old voice has to stop before its handle is overwritten, or this source could no longer
  // reach it.
  m->Stop(voice_);
  PlayParams p;
  p.volume = volume_;
  p.pitch = pitch_;
  p.loop = loop_;
  p.bus = bus;
  voice_ = m->Play(clip_, p);
}

void AudioSource::Stop() {
  playWhenReady_ = false;
  if (AudioMixer* m = Audio::Mixer()) m->Stop(voice_);
  voice_ = {};
}

void AudioSource::Pause() {
  playWhenReady_ = false;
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
  // The handle is dropped, so later volume, pitch and fade changes do not reach this voice either.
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
