/*
 * Runs a fixed pool of voices that the main thread starts and steers and the audio thread sums
 * into a stereo buffer, with one mutex guarding both sides. A voice goes from Free to Playing or
 * Paused, then to Ended, and ReleaseFinished or a new Play recycles it. Mix only reads clips
 * through raw pointers; the references that keep them alive sit in clipRefs_ at the same index and
 * are touched by Play and ReleaseFinished. Skip moves the same state forward arithmetically when
 * no sound is wanted.
 */
#include "engine/audio/mixer.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/world.h"

namespace engine {
namespace {

// Generations are unique across mixers, so a handle kept from a closed mixer
// never matches a voice of the next one.
std::atomic<std::uint32_t> g_generation{0};

std::uint32_t NextGeneration() {
  std::uint32_t g = ++g_generation;
  // Zero marks a null handle, so when the counter wraps from 0xFFFFFFFF to 0 the next value, 1, is
  // used instead.
  if (g == 0) g = ++g_generation;
  return g;
}

// NaN and out-of-range values from game code become something playable.
float Sanitize(float v, float lo, float hi, float fallback) {
  // NaN is the one value that does not equal itself, and it would pass through both range
  // comparisons below unchanged.
  if (!(v == v)) return fallback;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

AudioMixer::AudioMixer(int voices) {
  const int n = voices < 1 ? 1 : voices;
  voices_.resize(std::size_t(n));
  clipRefs_.resize(std::size_t(n));
}

AudioMixer::~AudioMixer() = default;

AudioMixer::Voice* AudioMixer::Find(VoiceHandle h) {
  if (h.IsNull() || h.index >= voices_.size()) return nullptr;
  Voice& v = voices_[h.index];
  // Reusing a slot changes its generation, so older handles stop matching. An Ended voice is still
  // found until it is released, which is why callers that report or change state check for Ended
  // themselves.
  return v.generation == h.generation && v.state != State::Free ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceHandle h) const { return const_cast<AudioMixer*>(this)->Find(h); }

// Call with mutex_ held. An Ended slot counts as free even before ReleaseFinished has seen it.
// When stealing, the lowest startSerial loses, paused effects included: with effects started as 5,
// 3 and 9, the slot with 3 is taken. Returns -1 if the policy refuses or every voice is music.
int AudioMixer::PickVoice() {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].state == State::Free || voices_[i].state == State::Ended) return int(i);
  }
  if (policy_ == StealPolicy::Refuse) return -1;
  int oldest = -1;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    const Voice& v = voices_[i];
    if (v.bus == AudioBus::Music) continue;
    if (oldest < 0 || v.startSerial < voices_[std::size_t(oldest)].startSerial) oldest = int(i);
  }
  if (oldest >= 0) ++stolen_;
  return oldest;
}

VoiceHandle AudioMixer::Play(const ClipRef& clip, const PlayParams& params) {
  const float volume = Sanitize(params.volume, 0.0f, 1.0f, 0.0f);
  const float pitch = Sanitize(params.pitch, kMinPitch, kMaxPitch, 1.0f);
  VoiceHandle handle{};
  std::int64_t mixFrame = 0;
  if (clip && !clip->Empty()) {
    std::lock_guard lock(mutex_);
    mixFrame = mixedFrames_;
    const int index = PickVoice();
    if (index < 0) {
      ++refused_;
    } else {
      Voice& v = voices_[std::size_t(index)];
      // Replacing the reference may free the slot's previous clip. The lock keeps Mix out until
      // v.clip points at the new one.
      clipRefs_[std::size_t(index)] = clip;
      v = Voice{};
      v.clip = clip.get();
      v.pitch = pitch;
      v.volume = volume;
      v.fadeTarget = volume;
      v.loop = params.loop;
      v.bus = params.bus;
      v.state = params.startPaused ? State::Paused : State::Playing;
      v.startSerial = ++serial_;
      v.generation = NextGeneration();
      if (params.fadeInSeconds > 0.0f) {
        v.volume = 0.0f;
        v.fadeStep = volume / (params.fadeInSeconds * float(kMixRate));
        // A step of zero means "no fade", so a voice left at volume 0 would stay silent. This
        // happens when the requested volume is 0 or the step is too small for a float.
        if (v.fadeStep <= 0.0f) v.volume = volume;
      }
      handle = {std::uint32_t(index), v.generation};
    }
  }
  // The lock is released by now, so a listener may query the mixer without deadlocking on the
  // non-recursive mutex. Plays that got no voice are reported too.
  if (listener_) {
    PlayRecord r;
    r.clip = clip ? clip->Name() : std::string();
    r.volume = volume;
    r.pitch = pitch;
    r.loop = params.loop;
    r.bus = params.bus;
    if (World* w = World::CurrentOrNull()) r.worldTime = w->NowMicros();
    r.mixFrame = mixFrame;
    r.started = !handle.IsNull();
    listener_->OnPlay(r);
  }
  return handle;
}

void AudioMixer::Stop(VoiceHandle voice) {
  std::lock_guard lock(mutex_);
  // Only the state changes here; the clip reference stays until ReleaseFinished or until a new
  // Play takes the slot.
  if (Voice* v = Find(voice)) v->state = State::Ended;
}

void AudioMixer::Pause(VoiceHandle voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(voice); v && v->state == State::Playing) v->state = State::Paused;
}

void AudioMixer::Resume(VoiceHandle voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(voice); v && v->state == State::Paused) v->state = State::Playing;
}

void AudioMixer::SetVolume(VoiceHandle voice, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(voice)) {
    v->volume = v->fadeTarget = Sanitize(volume, 0.0f, 1.0f, 0.0f);
    // With the step at zero, a pending FadeEnd::Pause or Stop no longer takes effect, since
    // fadeEnd is only looked at while a fade runs.
    v->fadeStep = 0.0f;
  }
}

void AudioMixer::SetPitch(VoiceHandle voice, float pitch) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(voice)) v->pitch = Sanitize(pitch, kMinPitch, kMaxPitch, 1.0f);
}

void AudioMixer::SetLoop(VoiceHandle voice, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(voice)) v->loop = loop;
}

void AudioMixer::FadeTo(VoiceHandle voice, float volume, float seconds, FadeEnd end) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return;
  const float target = Sanitize(volume, 0.0f, 1.0f, 0.0f);
  const float frames = Sanitize(seconds, 0.0f, 3600.0f, 0.0f) * float(kMixRate);
  v->fadeTarget = target;
  v->fadeEnd = end;
  // When the volume is already at the target the step would be 0, which reads as "no fade", and
  // the end action would never run. So it is applied at once, as for fades shorter than one frame.
  // Otherwise, going from 1 to 0 over 0.5 s gives 22050 frames and a step of -1/22050. Paused
  // voices are not mixed, so their fade waits for Resume.
  if (frames < 1.0f || target == v->volume) {
    v->volume = target;
    v->fadeStep = 0.0f;
    if (end == FadeEnd::Pause && v->state == State::Playing) v->state = State::Paused;
    if (end == FadeEnd::Stop) v->state = State::Ended;
    return;
  }
  v->fadeStep = (target - v->volume) / frames;
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.state != State::Free) v.state = State::Ended;
  }
}

bool AudioMixer::IsPlaying(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && v->state == State::Playing;
}

bool AudioMixer::IsPaused(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && v->state == State::Paused;
}

bool AudioMixer::IsAlive(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && (v->state == State::Playing || v->state == State::Paused);
}

float AudioMixer::Volume(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && v->state != State::Ended ? v->volume : 0.0f;
}

double AudioMixer::Time(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  // Position counts clip frames, not elapsed time: one second of mixing at pitch 2 advances it by
  // 88200, which reads as 2.0.
  return v && v->state != State::Ended ? v->position / kMixRate : 0.0;
}

const AudioClip* AudioMixer::Clip(VoiceHandle voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && v->state != State::Ended ? v->clip : nullptr;
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) {
  std::lock_guard lock(mutex_);
  busVolume_[int(bus)] = Sanitize(volume, 0.0f, 1.0f, 0.0f);
}

float AudioMixer::BusVolume(AudioBus bus) const {
  std::lock_guard lock(mutex_);
  return busVolume_[int(bus)];
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = Sanitize(volume, 0.0f, 1.0f, 0.0f);
}

void AudioMixer::SetStealPolicy(StealPolicy policy) {
  std::lock_guard lock(mutex_);
  policy_ = policy;
}

int AudioMixer::ActiveVoices() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Voice& v : voices_) n += v.state == State::Playing || v.state == State::Paused;
  return n;
}

std::int64_t AudioMixer::MixedFrames() const {
  std::lock_guard lock(mutex_);
  return mixedFrames_;
}

int AudioMixer::RefusedPlays() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

int AudioMixer::StolenVoices() const {
  std::lock_guard lock(mutex_);
  return stolen_;
}

// Adds one voice into out, with mutex_ held. The clip must not be empty and the position must lie
// in [0, n); Play ensures the first, and the wrap or end check after each step the second. Each
// frame blends two neighbouring samples: position 3.25 gives three quarters of sample 3 and one
// quarter of sample 4.
void AudioMixer::MixVoice(Voice& v, float* out, int frames, float gain) {
  const float* data = v.clip->Data();
  const std::int64_t n = v.clip->Frames();
  const int channels = v.clip->Channels();
  const int right = channels - 1;
  const double last = double(n);
  double pos = v.position;
  for (int i = 0; i < frames; ++i) {
    if (v.fadeStep != 0.0f) {
      v.volume += v.fadeStep;
      if ((v.fadeStep > 0.0f && v.volume >= v.fadeTarget) || (v.fadeStep < 0.0f && v.volume <= v.fadeTarget)) {
        v.volume = v.fadeTarget;
        v.fadeStep = 0.0f;
        if (v.fadeEnd == FadeEnd::Pause) {
          v.state = State::Paused;
          // Leaves before this frame is added or the position moves, so a resumed voice continues
          // with exactly this frame.
          break;
        }
        if (v.fadeEnd == FadeEnd::Stop) {
          v.state = State::Ended;
          break;
        }
      }
    }
    const std::int64_t i0 = std::int64_t(pos);
    const float frac = float(pos - double(i0));
    std::int64_t i1 = i0 + 1;
    // The sample after the last one is the first again when looping; otherwise
    // the last one holds, so the tail does not dip towards zero.
    if (i1 >= n) i1 = v.loop ? 0 : n - 1;
    const float* a = data + i0 * channels;
    const float* b = data + i1 * channels;
    const float g = v.volume * gain;
    // A mono clip's one channel is both (right is left).
    out[2 * i] += (a[0] + (b[0] - a[0]) * frac) * g;
    out[2 * i + 1] += (a[right] + (b[right] - a[right]) * frac) * g;
    pos += v.pitch;
    if (pos >= last) {
      if (!v.loop) {
        v.state = State::Ended;
        break;
      }
      // One step can pass the end of a very short clip several times: with 3 frames, position 2
      // and pitch 8 give 10, which wraps to 1. Subtracting the length once would leave 7 and read
      // past the samples.
      pos = std::fmod(pos, last);
    }
  }
  v.position = pos;
}

void AudioMixer::Mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::memset(out, 0, sizeof(float) * std::size_t(frames) * kMixChannels);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.state != State::Playing) continue;
    MixVoice(v, out, frames, busVolume_[int(v.bus)] * master_);
  }
  // Clamping waits until all voices are summed, so 0.7 + 0.6 - 0.5 comes out as 0.8 rather than
  // being cut to 1 on the way.
  for (int i = 0; i < frames * kMixChannels; ++i) {
    out[i] = out[i] > 1.0f ? 1.0f : (out[i] < -1.0f ? -1.0f : out[i]);
  }
  mixedFrames_ += frames;
}

// Moves a voice without reading samples. For a looping clip of 44100 frames, position 40000 plus
// 10000 frames at pitch 1 gives 50000, which wraps to 5900; without loop the voice ends.
void AudioMixer::AdvancePosition(Voice& v, double frames) {
  const double n = double(v.clip->Frames());
  v.position += frames * double(v.pitch);
  if (v.position < n) return;
  if (v.loop) {
    v.position = std::fmod(v.position, n);
  } else {
    v.state = State::Ended;
  }
}

void AudioMixer::Skip(std::int64_t frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.state != State::Playing) continue;
    double left = double(frames);
    if (v.fadeStep != 0.0f) {
      // Frames until the fade lands: from 1 to 0 with a step of -0.25 this is 4, so a Skip of 10
      // spends 4 on the fade and leaves 6 for afterwards.
      const double need = std::max(0.0, std::ceil(double(v.fadeTarget - v.volume) / double(v.fadeStep)));
      if (need > left) {
        v.volume += v.fadeStep * float(left);
        AdvancePosition(v, left);
        continue;
      }
      AdvancePosition(v, need);
      left -= need;
      v.volume = v.fadeTarget;
      v.fadeStep = 0.0f;
      // The clip may have run out during the fade; without this check, FadeEnd::Pause would turn
      // an Ended voice into a Paused one.
      if (v.state != State::Playing) continue;
      if (v.fadeEnd == FadeEnd::Pause) {
        v.state = State::Paused;
        continue;
      }
      if (v.fadeEnd == FadeEnd::Stop) {
        v.state = State::Ended;
        continue;
      }
    }
    AdvancePosition(v, left);
  }
  mixedFrames_ += frames;
}

void AudioMixer::ReleaseFinished() {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].state == State::Ended) {
      voices_[i].state = State::Free;
      voices_[i].clip = nullptr;
      // If this was the last reference, the clip is freed here, on the main thread, and not in the
      // audio callback.
      clipRefs_[i].reset();
    }
  }
}

}  // namespace engine
