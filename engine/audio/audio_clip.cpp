/*
 * Turns WAV files or raw samples into clips of float audio at the mixer's rate, and keeps one clip
 * per file path. FromWav and FromSamples both pass through Convert, and input they cannot use ends
 * as an empty clip, not a null one. Two maps hold the finished clips and the decodes started on
 * worker threads. A file moves from the second to the first when a later load call finds it there,
 * and Clear empties both. The maps have no lock, so they belong to the game's thread.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Ten minutes of stereo float is ~200 MB; anything longer is a broken file.
constexpr std::int64_t kMaxFrames = std::int64_t(kMixRate) * 600;

// The channels a clip keeps: mono stays mono, anything more is mixed to stereo.
int ClipChannels(int channels) { return channels == 1 ? 1 : kMixChannels; }

// Converts raw audio in any SDL format to the mix format, with
// ClipChannels(channels) channels. Empty on failure.
std::vector<float> Convert(const std::string& name, SDL_AudioFormat format, int channels, int rate, const void* data,
                           std::size_t bytes) {
  std::vector<float> out;
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    LogError("Audio clip " + name + ": unsupported format (" + std::to_string(channels) + " channels, " +
             std::to_string(rate) + " Hz)");
    return out;
  }
  const std::size_t frameBytes = std::size_t(SDL_AUDIO_BITSIZE(format) / 8) * std::size_t(channels);
  if (frameBytes == 0) return out;
  // Integer division drops a cut-off last frame: 1027 bytes of 16-bit stereo are 256 frames.
  const std::size_t inFrames = bytes / frameBytes;
  if (inFrames == 0) return out;
  // An estimate with slack, used only for the length limit: 1000 frames at half of kMixRate count
  // as 2016.
  const std::int64_t outFrames = std::int64_t(double(inFrames) * kMixRate / rate) + 16;
  if (outFrames > kMaxFrames) {
    LogError("Audio clip " + name + ": longer than ten minutes, not loaded");
    return out;
  }

  const int outChannels = ClipChannels(channels);
  // Already in the mix format, and one or two channels are kept as they are, so a plain copy does.
  if (format == AUDIO_F32SYS && rate == kMixRate && channels <= 2) {
    const auto* in = static_cast<const float*>(data);
    out.assign(in, in + inFrames * std::size_t(channels));
    return out;
  }

  // SDL_AudioCVT rather than SDL_AudioStream: in SDL 2.26 a flushed stream
  // drops its last resampler chunk, clipping the end of short sounds.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_F32SYS, Uint8(outChannels), kMixRate) < 0) {
    LogError("Audio clip " + name + ": cannot convert (" + std::string(SDL_GetError()) + ")");
    return out;
  }
  const std::size_t usable = inFrames * frameBytes;
  // SDL converts in place, so the buffer must have room for the data at its largest: 1000 bytes
  // with len_mult 4 need 4000.
  const std::size_t capacity = usable * std::size_t(cvt.len_mult < 1 ? 1 : cvt.len_mult);
  if (capacity > std::size_t(INT32_MAX)) {
    LogError("Audio clip " + name + ": too large");
    return out;
  }
  std::vector<Uint8> work(capacity);
  std::memcpy(work.data(), data, usable);
  cvt.buf = work.data();
  cvt.len = int(usable);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    LogError("Audio clip " + name + ": conversion failed (" + std::string(SDL_GetError()) + ")");
    return out;
  }
  const std::size_t bytesOut = cvt.needed ? std::size_t(cvt.len_cvt) : usable;
  out.resize(bytesOut / sizeof(float));
  std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
  out.resize(out.size() - out.size() % std::size_t(outChannels));
  return out;
}

// Keyed by the path as passed in, so two spellings of one file are two entries. std::less<> allows
// lookups by string_view without building a string.
std::map<std::string, ClipRef, std::less<>>& Cache() {
  static std::map<std::string, ClipRef, std::less<>> cache;
  return cache;
}

// Each entry keeps a copy of the shared future. The last copy to go for a std::async task blocks
// until the task ends, so the entry also lets callers drop theirs without waiting.
std::map<std::string, PendingClip, std::less<>>& Decoding() {
  static std::map<std::string, PendingClip, std::less<>> decoding;
  return decoding;
}

PendingClip Ready(ClipRef clip) {
  std::promise<ClipRef> promise;
  promise.set_value(std::move(clip));
  return promise.get_future().share();
}

}  // namespace

ClipRef AudioClip::MakeEmpty(std::string name) {
  return std::make_shared<const AudioClip>(std::move(name), std::vector<float>{});
}

ClipRef AudioClip::FromWav(std::string name, const void* data, std::size_t size) {
  if (!data || size == 0 || size > std::size_t(INT32_MAX)) {
    LogError("Audio clip " + name + ": no data");
    return MakeEmpty(std::move(name));
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    LogError("Audio clip " + name + ": not a readable WAV file (" + std::string(SDL_GetError()) + ")");
    return MakeEmpty(std::move(name));
  }
  // Convert copies the samples, so the SDL buffer can be freed right after; if it fails, the clip
  // is empty but keeps its name.
  std::vector<float> samples = Convert(name, spec.format, spec.channels, spec.freq, buffer, length);
  SDL_FreeWAV(buffer);
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), ClipChannels(spec.channels));
}

ClipRef AudioClip::FromSamples(std::string name, std::span<const float> samples, int channels, int sampleRate) {
  if (channels != 1 && channels != 2) {
    LogError("Audio clip " + name + ": 1 or 2 channels expected");
    return MakeEmpty(std::move(name));
  }
  std::vector<float> out =
      Convert(name, AUDIO_F32SYS, channels, sampleRate, samples.data(), samples.size() * sizeof(float));
  return std::make_shared<const AudioClip>(std::move(name), std::move(out), ClipChannels(channels));
}

ClipRef AudioClips::Load(std::string_view file) {
  auto& cache = Cache();
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  // Decoding already: wait for that one rather than decode twice.
  if (auto it = Decoding().find(file); it != Decoding().end()) {
    // Blocks until the worker is done; the clip is copied out before erase destroys the entry.
    ClipRef clip = it->second.get();
    cache.emplace(std::string(file), clip);
    Decoding().erase(it);
    return clip;
  }

  // The clip's name is the bare stem, sounds/ui/click.wav giving click, while the cache uses the
  // full path.
  std::string name = std::filesystem::path(std::string(file)).stem().string();
  ClipRef clip;
  if (auto bytes = Resources::LoadBinary(file)) {
    clip = AudioClip::FromWav(name, bytes->data(), bytes->size());
  } else {
    LogWarning("Audio clip missing: " + std::string(file) + " (it will play nothing)");
    // The empty clip is cached too, so a missing file is looked up and logged once until Clear.
    clip = AudioClip::MakeEmpty(name);
  }
  cache.emplace(std::string(file), clip);
  return clip;
}

ClipRef AudioClips::Sound(std::string_view name) { return Load("sounds/" + std::string(name) + ".wav"); }

ClipRef AudioClips::Music(std::string_view name) { return Load("music/" + std::string(name) + ".wav"); }

PendingClip AudioClips::LoadInBackground(std::string_view file) {
  if (auto it = Cache().find(file); it != Cache().end()) return Ready(it->second);
  if (auto it = Decoding().find(file); it != Decoding().end()) {
    // A zero wait only polls: a running decode is shared with this caller, a finished one moves to
    // the cache.
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return it->second;
    Cache().emplace(std::string(file), it->second.get());
    Decoding().erase(it);
    return Ready(Cache().find(file)->second);
  }
  // With audio closed or headless the file is decoded here, so the clip is ready on return.
  if (!Audio::IsOpen() || Audio::Backend() == AudioBackendKind::Headless) return Ready(Load(file));
  auto bytes = Resources::LoadBinary(file);  // the file is read here, on the game's thread
  if (!bytes) return Ready(Load(file));      // Load logs the missing file and caches an empty clip
  std::string name = std::filesystem::path(std::string(file)).stem().string();
  // The task owns its name and bytes by move and touches neither map.
  PendingClip pending = std::async(std::launch::async, [name = std::move(name), data = std::move(*bytes)]() {
                          return AudioClip::FromWav(name, data.data(), data.size());
                        }).share();
  Decoding().emplace(std::string(file), pending);
  return pending;
}

PendingClip AudioClips::MusicInBackground(std::string_view name) {
  return LoadInBackground("music/" + std::string(name) + ".wav");
}

void AudioClips::Clear() {
  // Lets running decodes finish before their entries go; clips held elsewhere live on through
  // their own references.
  for (auto& [file, pending] : Decoding()) pending.wait();
  Decoding().clear();
  Cache().clear();
}

}  // namespace engine
