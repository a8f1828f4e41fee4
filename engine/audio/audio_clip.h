// AudioClip: decoded sound in the mixer's format (32-bit float at kMixRate,
// mono or stereo as the source was), converted once when loaded so the audio
// thread only reads and adds. Mono stays mono: the mixer plays it on both
// channels, and the clip takes half the memory.
//
// Lifetime: clips are shared and immutable. The mixer keeps a reference while a
// voice plays one, so dropping the last game-side reference mid-play is safe.
//
// A clip that could not be loaded is an empty clip with its name: it plays
// nothing, and the failure was logged once when it was loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;

class AudioClip;
using ClipRef = std::shared_ptr<const AudioClip>;
// A clip that may still be decoding on a worker thread.
using PendingClip = std::shared_future<ClipRef>;

class AudioClip {
 public:
  // A WAV file held in memory (any format SDL reads). On failure: an empty clip
  // and one log line naming `name`.
  [[nodiscard]] static ClipRef FromWav(std::string name, const void* data, std::size_t size);
  // Interleaved samples with 1 or 2 channels at any rate.
  [[nodiscard]] static ClipRef FromSamples(std::string name, std::span<const float> samples, int channels,
                                           int sampleRate);
  [[nodiscard]] static ClipRef MakeEmpty(std::string name);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] std::int64_t Frames() const { return std::int64_t(samples_.size()) / channels_; }
  [[nodiscard]] double Length() const { return double(Frames()) / kMixRate; }
  [[nodiscard]] bool Empty() const { return samples_.empty(); }
  // 1 or 2.
  [[nodiscard]] int Channels() const { return channels_; }
  // Frames() * Channels() interleaved samples.
  [[nodiscard]] const float* Data() const { return samples_.data(); }

  // `channels` (1 or 2) interleaved in `samples`, at kMixRate.
  AudioClip(std::string name, std::vector<float> samples, int channels = kMixChannels)
      : name_(std::move(name)), samples_(std::move(samples)), channels_(channels == 1 ? 1 : 2) {}

 private:
  std::string name_;
  std::vector<float> samples_;
  int channels_;
};

// Clips by resource file, loaded once and cached (main thread).
class AudioClips {
 public:
  // "sounds/Win.wav" → a clip named "Win". Missing or unreadable files log one
  // line and give an empty clip (cached too, so the line is not repeated).
  [[nodiscard]] static ClipRef Load(std::string_view file);
  // The game's effect "Win" (sounds/Win.wav) and music "lobby" (music/lobby.wav).
  [[nodiscard]] static ClipRef Sound(std::string_view name);
  [[nodiscard]] static ClipRef Music(std::string_view name);
  // Like Load, but with a sound device (or its silent stand-in) open the file is
  // decoded on a worker thread, so the first frame does not wait for long
  // music; the headless backend of tests decodes at once. The same file shares
  // one decode; the finished clip joins the cache.
  [[nodiscard]] static PendingClip LoadInBackground(std::string_view file);
  [[nodiscard]] static PendingClip MusicInBackground(std::string_view name);
  // Waits for decodes still running, then forgets every clip.
  static void Clear();
};

}  // namespace engine
