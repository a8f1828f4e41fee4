/*
 * Checks the audio mixer sample by sample, then clip loading, then the device, background and null
 * backends. MixerTest opens the headless backend with four voices and moves time only by mixing,
 * so tests can name the exact frame where a voice ends, wraps or fades out. Mixed output is
 * interleaved stereo, so element 0 is the left channel of the first frame. Audio is shared by the
 * whole process, so the tests that open it close it again; others use mixers of their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {

using engine::Audio;
using engine::AudioBackendKind;
using engine::AudioBus;
using engine::AudioClip;
using engine::AudioClips;
using engine::AudioMixer;
using engine::ClipRef;
using engine::FadeEnd;
using engine::PlayParams;
using engine::StealPolicy;
using engine::VoiceHandle;

// A clip at the mix rate, both channels equal, sample i = f(i).
ClipRef MakeClip(const std::string& name, int frames, const std::function<float(int)>& f) {
  std::vector<float> s(std::size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) s[std::size_t(i) * 2] = s[std::size_t(i) * 2 + 1] = f(i);
  return AudioClip::FromSamples(name, s, 2, engine::kMixRate);
}

// With a flat level the expected output depends only on the volumes, not on position or pitch.
ClipRef Constant(const std::string& name, int frames, float v) {
  return MakeClip(name, frames, [v](int) { return v; });
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The voice-stealing tests rely on this pool size of four.
    ASSERT_TRUE(Audio::Open(AudioBackendKind::Headless, 4));
    headless = Audio::Headless();
    ASSERT_NE(headless, nullptr);
    // Time then advances only through Mix, which keeps the frame counts in the tests exact.
    headless->followFrameClock = false;
    mixer = Audio::Mixer();
  }
  void TearDown() override { Audio::Close(); }

  // Left channel of the next `frames` mixed frames.
  std::vector<float> MixLeft(int frames) {
    auto out = headless->Mix(frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) left.push_back(out[std::size_t(i) * 2]);
    return left;
  }

  // Both pointers are borrowed from Audio. A test that opens audio again must fetch them again and
  // switch followFrameClock off again.
  engine::HeadlessAudio* headless = nullptr;
  AudioMixer* mixer = nullptr;
};

TEST_F(MixerTest, PitchScalesPlayingTime) {
  constexpr int kFrames = 1000;
  struct Case {
    float pitch;
    int playingFrames;
  };
  for (const Case c : {Case{1.0f, 1000}, Case{2.0f, 500}, Case{0.5f, 2000}, Case{4.0f, 250}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    PlayParams p;
    p.pitch = c.pitch;
    VoiceHandle v = mixer->Play(Constant("tone", kFrames, 0.5f), p);
    ASSERT_FALSE(v.IsNull());
    // Mixes all but the last frame. At pitch 2 a clip of 1000 frames takes 500, so 499 leave the
    // voice playing and one more ends it.
    headless->Mix(c.playingFrames - 1);
    EXPECT_TRUE(mixer->IsPlaying(v)) << "ended early";
    // At pitch 0.5 this frame reads position 999.5, past the last sample. It must still give 0.5,
    // so the last sample is held and not blended with silence.
    auto last = headless->Mix(1);
    EXPECT_FLOAT_EQ(last[0], 0.5f) << "the last frame still sounds";
    EXPECT_FALSE(mixer->IsPlaying(v)) << "still playing after its time";
    EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.0f);
    Audio::Update(0);
  }
}

TEST_F(MixerTest, PitchResamplesWithLinearInterpolation) {
  ClipRef ramp = MakeClip("ramp", 100, [](int i) { return float(i) / 100.0f; });
  PlayParams p;
  p.pitch = 0.5f;
  mixer->Play(ramp, p);
  const std::vector<float> out = MixLeft(8);
  // Output frame k reads position k * 0.5. Frame 3 reads 1.5, halfway between 0.01 and 0.02, and
  // gives 0.015.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[std::size_t(k)], float(k) * 0.5f / 100.0f, 1e-6f) << "frame " << k;
}

TEST_F(MixerTest, VolumeScalesSamples) {
  for (float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
    PlayParams p;
    p.volume = volume;
    VoiceHandle v = mixer->Play(Constant("c", 64, 0.5f), p);
    EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.5f * volume);
    // Halving the volume gives 0.5 * volume * 0.5 = 0.25 * volume, and it applies in full from the
    // very next frame, with no ramp.
    mixer->SetVolume(v, volume * 0.5f);
    EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f * volume) << "a volume change reaches the playing voice";
    mixer->Stop(v);
  }
}

TEST_F(MixerTest, VoicesSumAndBusAndMasterScaleThem) {
  mixer->Play(Constant("a", 64, 0.25f));
  PlayParams music;
  music.bus = AudioBus::Music;
  mixer->Play(Constant("b", 64, 0.125f), music);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.375f);
  // The sum was 0.25 + 0.125. Muting the music bus leaves the effect's 0.25, and a master volume
  // of 0.5 then halves that to 0.125.
  mixer->SetBusVolume(AudioBus::Music, 0.0f);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f);
  mixer->SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.125f);
}

TEST_F(MixerTest, LoudSumIsClippedNotWrapped) {
  // Three voices add up to 2.7, which must come out as full scale, 1.0.
  for (int i = 0; i < 3; ++i) mixer->Play(Constant("loud", 16, 0.9f));
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 1.0f);
}

TEST_F(MixerTest, LoopWrapsToTheStart) {
  constexpr int kFrames = 10;
  // Starts at 1/16 and not at zero, so the first frame after a wrap can be told from silence.
  // Sixteenths are also exact in floating point.
  ClipRef ramp = MakeClip("ramp", kFrames, [](int i) { return float(i + 1) / 16.0f; });
  PlayParams p;
  p.loop = true;
  VoiceHandle v = mixer->Play(ramp, p);
  const std::vector<float> out = MixLeft(25);
  for (int k = 0; k < 25; ++k) EXPECT_FLOAT_EQ(out[std::size_t(k)], float(k % kFrames + 1) / 16.0f) << k;
  EXPECT_TRUE(mixer->IsPlaying(v));
  // Time is the position within the clip, not the total time played: 25 frames into a loop of 10
  // is frame 5.
  EXPECT_NEAR(mixer->Time(v), 5.0 / engine::kMixRate, 1e-9);

  mixer->SetLoop(v, false);
  // The five frames left from position 5 bring the voice to the clip's end, where it now stops.
  headless->Mix(5);
  EXPECT_FALSE(mixer->IsPlaying(v)) << "a loop turned off ends at the clip's end";
}

TEST_F(MixerTest, LoopWithPitchInterpolatesAcrossTheSeam) {
  ClipRef two = MakeClip("two", 2, [](int i) { return i == 0 ? 0.0f : 1.0f; });
  PlayParams p;
  p.loop = true;
  p.pitch = 0.5f;
  mixer->Play(two, p);
  // Positions 0, 0.5, 1, 1.5 (between the last frame and the first again), 0 ...
  const std::vector<float> out = MixLeft(5);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 1.0f);
  EXPECT_FLOAT_EQ(out[3], 0.5f);
  EXPECT_FLOAT_EQ(out[4], 0.0f);
}

TEST_F(MixerTest, StopSilencesAndStaleHandleIsHarmless) {
  VoiceHandle v = mixer->Play(Constant("c", 1000, 0.5f));
  headless->Mix(10);
  mixer->Stop(v);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.0f);
  EXPECT_FALSE(mixer->IsAlive(v));
  Audio::Update(0);
  // Commands on the dead voice do nothing, even after its slot is reused.
  VoiceHandle w = mixer->Play(Constant("d", 1000, 0.25f));
  // The handle v has to differ from w even when both name the same slot, so a bare slot index
  // would not be enough for a handle.
  mixer->Stop(v);
  mixer->SetVolume(v, 0.0f);
  EXPECT_TRUE(mixer->IsPlaying(w));
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f);
}

TEST_F(MixerTest, PauseKeepsThePositionAndResumeContinues) {
  ClipRef ramp = MakeClip("ramp", 100, [](int i) { return float(i) / 100.0f; });
  VoiceHandle v = mixer->Play(ramp);
  headless->Mix(10);
  mixer->Pause(v);
  EXPECT_TRUE(mixer->IsPaused(v));
  EXPECT_FALSE(mixer->IsPlaying(v));
  // These 50 frames pass in silence. The next sample after Resume is 0.10, the ramp's frame 10, so
  // the pause did not move the position.
  EXPECT_FLOAT_EQ(headless->Mix(50)[0], 0.0f);
  mixer->Resume(v);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.10f);
}

TEST_F(MixerTest, FullPoolStealsTheOldestEffect) {
  // Nothing is mixed in this test, so no voice ends by itself, and a voice that is gone must have
  // been stolen. The age order is first, second, track, third.
  VoiceHandle first = mixer->Play(Constant("1", 1000, 0.1f));
  VoiceHandle second = mixer->Play(Constant("2", 1000, 0.1f));
  PlayParams music;
  music.bus = AudioBus::Music;
  VoiceHandle track = mixer->Play(Constant("m", 1000, 0.1f), music);
  VoiceHandle third = mixer->Play(Constant("3", 1000, 0.1f));  // the pool of 4 is full now

  VoiceHandle fourth = mixer->Play(Constant("4", 1000, 0.1f));
  EXPECT_FALSE(fourth.IsNull());
  EXPECT_FALSE(mixer->IsAlive(first)) << "oldest effect stolen";
  EXPECT_TRUE(mixer->IsAlive(second));
  // With the first effect gone, the second is now the oldest. The track is older than the third
  // effect but is passed over because it is on the music bus.
  VoiceHandle fifth = mixer->Play(Constant("5", 1000, 0.1f));
  EXPECT_FALSE(mixer->IsAlive(second));
  EXPECT_TRUE(mixer->IsAlive(track)) << "music is never stolen";
  EXPECT_TRUE(mixer->IsAlive(third));
  EXPECT_TRUE(mixer->IsAlive(fourth));
  EXPECT_TRUE(mixer->IsAlive(fifth));
  EXPECT_EQ(mixer->StolenVoices(), 2);
  EXPECT_EQ(mixer->ActiveVoices(), 4);
}

TEST_F(MixerTest, FullPoolRefusesWhenToldOrWhenOnlyMusicPlays) {
  PlayParams music;
  music.bus = AudioBus::Music;
  // Music fills all four voices. Even under the default policy the effect then finds nothing to
  // take, and Play returns a null handle.
  for (int i = 0; i < 4; ++i) mixer->Play(Constant("m", 1000, 0.1f), music);
  EXPECT_TRUE(mixer->Play(Constant("fx", 10, 0.1f)).IsNull()) << "nothing to steal";

  // Opening again replaces the mixer and the headless backend, so the fixture's pointers are
  // fetched anew and the record of plays starts empty.
  Audio::Open(AudioBackendKind::Headless, 2);
  mixer = Audio::Mixer();
  headless = Audio::Headless();
  headless->followFrameClock = false;
  mixer->SetStealPolicy(StealPolicy::Refuse);
  VoiceHandle a = mixer->Play(Constant("a", 1000, 0.1f));
  VoiceHandle b = mixer->Play(Constant("b", 1000, 0.1f));
  EXPECT_TRUE(mixer->Play(Constant("c", 1000, 0.1f)).IsNull());
  EXPECT_TRUE(mixer->IsAlive(a));
  EXPECT_TRUE(mixer->IsAlive(b));
  EXPECT_EQ(mixer->RefusedPlays(), 1);
  // A refused play is recorded too, with started false, so the record holds a, b and c.
  ASSERT_EQ(headless->Played().size(), 3u);
  EXPECT_FALSE(headless->Played()[2].started);

  // An ended voice frees its slot for the next play.
  headless->Mix(1000);
  EXPECT_FALSE(mixer->Play(Constant("d", 10, 0.1f)).IsNull());
}

TEST_F(MixerTest, FadesRampAndEndAsTold) {
  // The number of frames in 0.1 s, the length of the timed fades below.
  const int tenth = engine::kMixRate / 10;
  PlayParams p;
  p.volume = 0.8f;
  p.fadeInSeconds = 0.1f;
  p.loop = true;
  VoiceHandle v = mixer->Play(Constant("c", 1000, 1.0f), p);
  EXPECT_FLOAT_EQ(mixer->Volume(v), 0.0f);
  // Halfway through the fade-in the volume is half of 0.8. The next step goes well past the end
  // and must not overshoot the target.
  headless->Mix(tenth / 2);
  EXPECT_NEAR(mixer->Volume(v), 0.4f, 1e-3f);
  headless->Mix(tenth);
  EXPECT_FLOAT_EQ(mixer->Volume(v), 0.8f) << "stops at its target";

  mixer->FadeTo(v, 0.0f, 0.1f, FadeEnd::Pause);
  // One frame more than the fade, so its end action has been carried out by the time of the check.
  headless->Mix(tenth + 1);
  EXPECT_TRUE(mixer->IsPaused(v));
  mixer->Resume(v);
  // A fade of zero seconds reaches its target at once. The clip's level is 1.0, so the output
  // equals the volume.
  mixer->FadeTo(v, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.5f);

  mixer->FadeTo(v, 0.0f, 0.1f, FadeEnd::Stop);
  headless->Mix(tenth + 1);
  EXPECT_FALSE(mixer->IsAlive(v));
}

TEST_F(MixerTest, MusicCrossFadesAndTheSameTrackKeepsPlaying) {
  ClipRef lobby = Constant("lobby", 44100, 0.5f);
  ClipRef ingame = Constant("ingame", 44100, 0.25f);
  Audio::PlayMusic(lobby, 1.0f, 0.0f);
  VoiceHandle first = Audio::MusicVoice();
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.5f);
  // Playing the current track again keeps its voice and only changes the volume: 0.5 * 0.5 = 0.25.
  Audio::PlayMusic(lobby, 0.5f, 0.0f);
  EXPECT_EQ(Audio::MusicVoice(), first) << "same track is not restarted";
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f);

  Audio::PlayMusic(ingame, 1.0f, 0.1f);
  // Half of the 0.1 s cross-fade, when both tracks have a voice. The second step takes it past the
  // end, leaving only the new track at its full 0.25.
  headless->Mix(engine::kMixRate / 20);
  EXPECT_TRUE(mixer->IsPlaying(first)) << "old track still fading out";
  headless->Mix(engine::kMixRate / 10);
  EXPECT_FALSE(mixer->IsAlive(first));
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f);

  Audio::PauseMusic();
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.0f);
  Audio::ResumeMusic();
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.25f);
  Audio::StopMusic(0.0f);
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.0f);
}

TEST_F(MixerTest, RecordsWhatWasPlayed) {
  // Moves the mixer away from frame zero, so the record's mixFrame has to be the real position at
  // the time of the play.
  headless->Mix(100);
  PlayParams p;
  p.volume = 0.3f;
  p.pitch = 1.5f;
  p.loop = true;
  mixer->Play(Constant("Win", 10, 0.1f), p);
  Audio::PlayOneShot(Constant("Error", 10, 0.1f));
  ASSERT_EQ(headless->Played().size(), 2u);
  const engine::PlayRecord& r = headless->Played()[0];
  EXPECT_EQ(r.clip, "Win");
  EXPECT_FLOAT_EQ(r.volume, 0.3f);
  EXPECT_FLOAT_EQ(r.pitch, 1.5f);
  EXPECT_TRUE(r.loop);
  EXPECT_EQ(r.mixFrame, 100);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(headless->PlayedNames(), (std::vector<std::string>{"Win", "Error"}));
  EXPECT_EQ(headless->CountPlayed("Error"), 1);
}

TEST_F(MixerTest, OutOfRangeParametersAreClamped) {
  PlayParams p;
  p.volume = 7.0f;
  p.pitch = -3.0f;
  VoiceHandle v = mixer->Play(Constant("c", 10, 0.5f), p);
  ASSERT_FALSE(v.IsNull());
  // The record holds the clamped values and not the ones passed in.
  EXPECT_FLOAT_EQ(headless->Played()[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(headless->Played()[0].pitch, AudioMixer::kMinPitch);
  // NaN compares false with both bounds, so a plain clamp could let it through and spoil the whole
  // mix. It must act as volume zero.
  mixer->SetVolume(v, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(headless->Mix(1)[0], 0.0f);
}

TEST(MixerSkipTest, SkippingLandsWhereMixingDoes) {
  // Two mixers with the same voices: one mixes, one skips (the null backend's way).
  AudioMixer mixed(4), skipped(4);
  ClipRef clip = Constant("c", 1000, 0.5f);
  struct Voice {
    float pitch;
    bool loop;
    float fadeTo;
    FadeEnd end;
  };
  // The first voice ends at frame 1000 / 2 = 500 without a loop and the second loops on. The other
  // two loop while fading to zero, then pause or stop at frame 882.
  const Voice voices[] = {{2.0f, false, 1.0f, FadeEnd::Hold},
                          {1.5f, true, 1.0f, FadeEnd::Hold},
                          {0.5f, true, 0.0f, FadeEnd::Pause},
                          {1.0f, true, 0.0f, FadeEnd::Stop}};
  VoiceHandle a[4], b[4];
  for (int i = 0; i < 4; ++i) {
    PlayParams p;
    p.pitch = voices[i].pitch;
    p.loop = voices[i].loop;
    a[i] = mixed.Play(clip, p);
    b[i] = skipped.Play(clip, p);
    mixed.FadeTo(a[i], voices[i].fadeTo, 0.02f, voices[i].end);  // 882 frames
    skipped.FadeTo(b[i], voices[i].fadeTo, 0.02f, voices[i].end);
  }
  std::vector<float> out(2 * 2000);
  // The steps reach frames 300, 499, 500, 1000 and 3000. They stop just before and exactly on the
  // first voice's end, jump over the end of the fades, and finish with a step longer than the
  // clip. The output buffer is sized for the largest step, 2000.
  for (int frames : {300, 199, 1, 500, 2000}) {
    SCOPED_TRACE("after " + std::to_string(frames) + " more frames");
    mixed.Mix(out.data(), frames);
    skipped.Skip(frames);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(mixed.IsPlaying(a[i]), skipped.IsPlaying(b[i])) << "voice " << i;
      EXPECT_EQ(mixed.IsPaused(a[i]), skipped.IsPaused(b[i])) << "voice " << i;
      // Skipping may round the position differently from mixing frame by frame, so two frames of
      // drift are allowed.
      EXPECT_NEAR(mixed.Time(a[i]), skipped.Time(b[i]), 2.0 / engine::kMixRate) << "voice " << i;
      EXPECT_NEAR(mixed.Volume(a[i]), skipped.Volume(b[i]), 1e-3f) << "voice " << i;
    }
  }
  EXPECT_EQ(mixed.MixedFrames(), skipped.MixedFrames());
}

// --- clips ----------------------------------------------------------------------

// A 16-bit PCM WAV file in memory.
std::vector<std::uint8_t> MakeWav(int rate, int channels, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> w;
  // WAV numbers are little-endian. Shifting the bytes out one by one gives the same file on a
  // machine of either byte order.
  auto put32 = [&w](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto put16 = [&w](std::uint16_t v) {
    w.push_back(std::uint8_t(v));
    w.push_back(std::uint8_t(v >> 8));
  };
  const std::uint32_t data = std::uint32_t(samples.size() * 2);
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put32(36 + data);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The format chunk is 16 bytes long: PCM as format 1, channels, sample rate, bytes per second,
  // bytes per frame and bits per sample, in that order.
  put32(16);
  put16(1);
  put16(std::uint16_t(channels));
  put32(std::uint32_t(rate));
  put32(std::uint32_t(rate * channels * 2));
  put16(std::uint16_t(channels * 2));
  put16(16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  put32(data);
  for (std::int16_t s : samples) put16(std::uint16_t(s));
  return w;
}

TEST(AudioClipTest, WavIsConvertedToTheMixFormat) {
  std::vector<std::int16_t> mono(4410, 16384);  // 0.1 s at 44.1 kHz, half scale
  auto bytes = MakeWav(44100, 1, mono);
  ClipRef clip = AudioClip::FromWav("half", bytes.data(), bytes.size());
  ASSERT_FALSE(clip->Empty());
  EXPECT_EQ(clip->Frames(), 4410);
  EXPECT_EQ(clip->Channels(), 1) << "mono stays mono, in half the memory";
  // 16384 / 32768 = 0.5, so 16-bit samples are scaled to the range -1 to 1.
  EXPECT_NEAR(clip->Data()[100], 0.5f, 1e-3f);
  {
    engine::AudioMixer mixer(2);
    mixer.Play(clip);
    std::vector<float> out(2 * 200);
    mixer.Mix(out.data(), 200);
    EXPECT_NEAR(out[2 * 100], 0.5f, 1e-3f);
    EXPECT_NEAR(out[2 * 100 + 1], 0.5f, 1e-3f) << "mono is played on both channels";
  }

  // 2205 frames at 22.05 kHz are 0.1 s, or about 4410 frames at the mix rate. The tolerance leaves
  // room for a resampler that yields slightly fewer or more.
  auto low = MakeWav(22050, 1, std::vector<std::int16_t>(2205, 8192));
  ClipRef resampled = AudioClip::FromWav("low", low.data(), low.size());
  EXPECT_NEAR(double(resampled->Frames()), 4410.0, 50.0) << "22.05 kHz doubles its frames";
  EXPECT_NEAR(resampled->Length(), 0.1, 0.002);
}

TEST(AudioClipTest, MonoSoundsLikeTheSameSoundInStereo) {
  // A ramp at half the mix rate, resampled: as mono, and as stereo with both
  // channels the same, it must mix to the same frames (pitch, loop and all).
  std::vector<std::int16_t> mono, stereo;
  for (int i = 0; i < 3000; ++i) {
    // A sawtooth between -10000 and 9999, so a shifted or wrongly blended sample changes the
    // result.
    const auto v = std::int16_t((i * 37) % 20000 - 10000);
    mono.push_back(v);
    stereo.insert(stereo.end(), {v, v});
  }
  auto m = MakeWav(22050, 1, mono), st = MakeWav(22050, 2, stereo);
  ClipRef a = AudioClip::FromWav("mono", m.data(), m.size());
  ClipRef b = AudioClip::FromWav("stereo", st.data(), st.size());
  ASSERT_EQ(a->Channels(), 1);
  ASSERT_EQ(b->Channels(), 2);
  ASSERT_EQ(a->Frames(), b->Frames());
  for (float pitch : {1.0f, 0.73f, 1.9f}) {
    engine::AudioMixer ma(1), mb(1);
    PlayParams p;
    p.pitch = pitch;
    p.loop = true;
    ma.Play(a, p);
    mb.Play(b, p);
    // The resampled clip has about 6000 frames. Even at pitch 0.73, 9000 output frames cover 6570
    // clip frames, so each pitch crosses the loop seam.
    std::vector<float> oa(2 * 9000), ob(2 * 9000);
    ma.Mix(oa.data(), 9000);
    mb.Mix(ob.data(), 9000);
    // Compared exactly and not within a tolerance, so the mono and stereo paths must give
    // bit-equal results.
    EXPECT_EQ(oa, ob) << "pitch " << pitch;
  }
}

TEST(AudioClipTest, BrokenOrMissingFilesGiveEmptyClipsAndLogOnce) {
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&lines](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });

  const char junk[] = "RIFF\x10\0\0\0WAVEjunkjunk";
  // The data contains zero bytes, so its length comes from sizeof; a string length would stop at
  // the first of them.
  ClipRef broken = AudioClip::FromWav("broken", junk, sizeof junk);
  EXPECT_TRUE(broken->Empty());
  EXPECT_EQ(broken->Name(), "broken");
  EXPECT_TRUE(AudioClip::FromWav("none", nullptr, 0)->Empty());

  // Drops what the broken clips logged, so only the two lookups below are counted.
  lines.clear();
  ClipRef missing = AudioClips::Sound("NoSuchSoundAnywhere");
  ClipRef again = AudioClips::Sound("NoSuchSoundAnywhere");
  EXPECT_TRUE(missing->Empty());
  EXPECT_EQ(missing->Name(), "NoSuchSoundAnywhere");
  // The second lookup returns the same clip object, so a missing sound is remembered, which is
  // also why it is logged only once.
  EXPECT_EQ(missing, again);
  EXPECT_EQ(lines.size(), 1u) << "one line, not one per load";
  EXPECT_TRUE(AudioClips::Load("../../etc/passwd")->Empty());
  // The sink writes into the local vector lines, so it must be replaced before the test returns.
  engine::SetLogSink(previous);

  ASSERT_TRUE(Audio::Open(AudioBackendKind::Headless));
  Audio::Headless()->followFrameClock = false;
  EXPECT_TRUE(Audio::PlayOneShot(missing).IsNull());
  EXPECT_TRUE(Audio::PlayOneShot(nullptr).IsNull());
  EXPECT_FLOAT_EQ(Audio::Headless()->Mix(1)[0], 0.0f);
  // Plays of an empty or null clip get no voice, yet both are recorded, with started false.
  ASSERT_EQ(Audio::Headless()->Played().size(), 2u);
  EXPECT_FALSE(Audio::Headless()->Played()[0].started);
  Audio::Close();
  // Forgets the remembered missing sound, so later tests begin with no cached clips.
  AudioClips::Clear();
}

TEST(AudioClipTest, GameSoundLoadsWhenPresent) {
  if (!engine::Resources::Resolve("sounds/CandyMatch.wav")) GTEST_SKIP() << "sounds not generated";
  ClipRef clip = AudioClips::Sound("CandyMatch");
  EXPECT_FALSE(clip->Empty());
  EXPECT_EQ(clip->Name(), "CandyMatch");
  EXPECT_GT(clip->Length(), 0.01);
  EXPECT_LT(clip->Length(), 10.0);
  AudioClips::Clear();
}

// --- backends -------------------------------------------------------------------

TEST(AudioBackendTest, DeviceOpensOrFallsBackAndPlaysEitherWay) {
  // The test environment sets SDL_AUDIODRIVER=dummy; a machine without it may
  // have no device at all, which must fall back to the null backend.
  Audio::Open(AudioBackendKind::Device);
  ASSERT_TRUE(Audio::IsOpen());
  EXPECT_TRUE(Audio::Backend() == AudioBackendKind::Device || Audio::Backend() == AudioBackendKind::Null);
  // Headless returns null unless the headless backend is the one that is open.
  EXPECT_EQ(Audio::Headless(), nullptr);
  ClipRef clip = Constant("c", 4410, 0.2f);
  // Commands from this thread while the device's thread mixes (run under TSan too).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int i = 0;
  // The time limit turns a device that never mixes into a failed check below instead of an endless
  // loop.
  while (Audio::Mixer()->MixedFrames() < 4096 && std::chrono::steady_clock::now() < until) {
    VoiceHandle v = Audio::PlayOneShot(clip, 0.5f, 1.0f + float(i++ % 3));
    Audio::Mixer()->SetPitch(v, 1.5f);
    Audio::Mixer()->FadeTo(v, 0.0f, 0.05f, FadeEnd::Stop);
    // On the null backend this call is what moves the mixer. 1000 microseconds are about 44
    // frames, so 4096 frames take some 93 rounds.
    Audio::Update(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(Audio::Mixer()->MixedFrames(), 4096) << "the device (or the frame clock) mixes";
  Audio::Close();
  EXPECT_FALSE(Audio::IsOpen());
  EXPECT_TRUE(Audio::PlayOneShot(clip).IsNull()) << "closed audio ignores plays";
}

TEST(AudioBackendTest, DeviceOpenedInBackgroundKeepsWhatWasPlayedMeanwhile) {
  ClipRef clip = Constant("c", 44100, 0.2f);  // 1 s
  Audio::OpenInBackground();
  ASSERT_TRUE(Audio::IsOpen());
  // Whether or not the device is open yet, a play is taken and not lost.
  VoiceHandle v = Audio::PlayOneShot(clip);
  EXPECT_FALSE(v.IsNull());
  // Once this returns the outcome is settled, whichever backend it is. The voice must survive the
  // change, and the one-second clip is meant to outlast the opening.
  Audio::FinishOpening();
  EXPECT_FALSE(Audio::DeviceOpening());
  EXPECT_TRUE(Audio::Backend() == AudioBackendKind::Device || Audio::Backend() == AudioBackendKind::Null);
  EXPECT_TRUE(Audio::Mixer()->IsAlive(v));
  Audio::Close();

  // Closing (or opening again) while the device is still being opened waits for it.
  Audio::OpenInBackground();
  Audio::OpenInBackground();
  Audio::Close();
  EXPECT_FALSE(Audio::IsOpen());
  EXPECT_FALSE(Audio::DeviceOpening());

  // The outcome is taken over by the frame update too.
  Audio::OpenInBackground();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // FinishOpening is not called here; repeated updates alone must notice that the opening is done.
  // The five-second limit keeps a stuck opening from hanging the test.
  while (Audio::DeviceOpening() && std::chrono::steady_clock::now() < until) {
    Audio::Update(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(Audio::DeviceOpening());
  Audio::Close();
}

TEST(AudioBackendTest, NullBackendEndsVoicesWithTheFrameClock) {
  Audio::Open(AudioBackendKind::Null);
  VoiceHandle v = Audio::PlayOneShot(Constant("c", 4410, 0.2f));  // 0.1 s
  // Update takes microseconds. 90000 is 0.09 s, just short of the 0.1 s clip, and the next 10000
  // land exactly on its end.
  Audio::Update(90000);
  EXPECT_TRUE(Audio::Mixer()->IsPlaying(v));
  Audio::Update(10000);
  EXPECT_FALSE(Audio::Mixer()->IsPlaying(v));
  Audio::Close();
}

}  // namespace
