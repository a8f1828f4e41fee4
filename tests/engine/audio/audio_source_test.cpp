/*
 * Plays generated half-second clips through AudioSource components in a headless world and checks
 * when they sound, pause and stop. RunFor moves game time and the headless mixer together, so a
 * clip's end can be expected at a given time. Tests look at the source itself, at its voice in the
 * mixer, or at the headless record of plays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Audio;
using engine::AudioBackendKind;
using engine::AudioClip;
using engine::AudioSource;
using engine::ClipRef;

// Half of kMixRate in mono frames gives exactly 0.5 s, whatever the mix rate is.
ClipRef HalfSecond(const char* name) {
  std::vector<float> s(std::size_t(engine::kMixRate / 2), 0.5f);
  return AudioClip::FromSamples(name, s, 1, engine::kMixRate);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSource* NewSource(ClipRef clip) {
    auto* s = hw.world().CreateObject("player")->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }

  engine::testing::HeadlessWorld hw;  // brings the headless mixer
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOverPitchInGameTime) {
  struct Case {
    float pitch;
    double seconds;
  };
  for (const Case c : {Case{1.0f, 0.5}, Case{2.0f, 0.25}, Case{0.5f, 1.0}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    AudioSource* s = NewSource(HalfSecond("Win"));
    s->SetPitch(c.pitch);
    s->Play();
    // Stops 0.05 s before the expected end, then steps onto it. At pitch 2 the clip lasts 0.5 / 2
    // = 0.25 s.
    hw.RunFor(c.seconds - 0.05);
    EXPECT_TRUE(s->IsPlaying());
    hw.RunFor(0.05);
    EXPECT_FALSE(s->IsPlaying());
  }
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsItsSound) {
  AudioSource* s = NewSource(HalfSecond("Rain"));
  s->SetLoop(true);
  s->Play();
  hw.RunFor(0.6);
  EXPECT_TRUE(s->IsPlaying()) << "looped past its length";
  s->Object().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_FALSE(s->IsPlaying()) << "an inactive source does not play";
}

TEST_F(AudioSourceTest, PausedSourceResumesWhereItWas) {
  AudioSource* s = NewSource(HalfSecond("ingame"));
  s->Play();
  hw.RunFor(0.2);
  const double at = s->Time();
  s->Pause();
  // The pause is longer than the whole clip, so a position that kept moving could not go
  // unnoticed.
  hw.RunFor(1.0);
  EXPECT_TRUE(s->IsPaused());
  EXPECT_DOUBLE_EQ(s->Time(), at);
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_DOUBLE_EQ(s->Time(), at);
  s->Stop();
  s->Play();
  EXPECT_DOUBLE_EQ(s->Time(), 0.0) << "after Stop, Play starts over";
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndPropertiesReachTheVoice) {
  AudioSource* s = NewSource(HalfSecond("a"));
  s->Play();
  s->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(Audio::Mixer()->Volume(s->Voice()), 0.25f);
  s->SetClip(HalfSecond("b"));
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnEnablePlaysEachTimeAPooledPlayerComesBack) {
  AudioSource* s = NewSource(HalfSecond("Button"));
  // Set after the object is already active, so only the two reactivations below play the clip,
  // which gives the count of 2.
  s->playOnEnable = true;
  s->Object().SetActive(false);
  s->Object().SetActive(true);
  EXPECT_TRUE(s->IsPlaying());
  s->Object().SetActive(false);
  s->Object().SetActive(true);
  EXPECT_EQ(Audio::Headless()->CountPlayed("Button"), 2);
  s->PlayOneShot(HalfSecond("Extra"), 0.5f);
  ASSERT_FALSE(Audio::Headless()->Played().empty());
  EXPECT_FLOAT_EQ(Audio::Headless()->Played().back().volume, 0.5f);
  // No frame has run since the one-shot, so its record must carry the current world time.
  EXPECT_EQ(Audio::Headless()->Played().back().worldTime, hw.world().NowMicros());
}

TEST_F(AudioSourceTest, SourceOutlivingAudioIsHarmless) {
  AudioSource* s = NewSource(HalfSecond("a"));
  s->Play();
  // The source still holds a handle to a voice of the closed mixer. Later calls must do nothing,
  // and the handle must not match a voice after audio opens again.
  Audio::Close();
  s->Play();
  s->SetVolume(0.5f);
  EXPECT_FALSE(s->IsPlaying());
  hw.RunFrames(2);
  Audio::Open(AudioBackendKind::Headless);
  EXPECT_FALSE(s->IsPlaying()) << "an old handle does not match a new mixer's voice";
}

}  // namespace
