// Sound effects by name through the pooled players, the stored sound switch
// (read on every play), and the background music's tracks and mute switch.
// Plays are checked on the headless audio backend's record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/object_pool.h"
#include "game/core/background_music.h"
#include "game/core/play_sound.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_fx.h"
#include "game/core/sound_manager.h"
#include "game/core/sound_templates.h"
#include "scenes_fixture.h"

namespace {

namespace PrefKeys = Tessel::Game::Common::PrefKeys;
using Tessel::Core::BackgroundMusic;
using Tessel::Core::MusicType;
using Tessel::Core::ObjectPool;
using Tessel::Core::SoundFx;
using Tessel::Core::SoundManager;

// Makes a single-channel clip of constant level at the mixer's own rate, so its length is exactly
// known: 0.5 seconds gives half of kMixRate samples. Tests that depend on timing use it instead of
// a sound file.
engine::ClipRef Tone(const char* name, double seconds) {
  std::vector<float> s(std::size_t(seconds * engine::kMixRate), 0.25f);
  return engine::AudioClip::FromSamples(name, s, 1, engine::kMixRate);
}

// Adds the sound manager and the background music to the scene fixture, both built from their
// templates as in the game.
class SoundTest : public scenes_test::ScenesTest {
 protected:
  SoundTest() {
    Tessel::Core::RegisterSoundTemplates();
    engine::Scenes::Register("EmptyScene", [](engine::World&) {});
    engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
    engine::Templates::Instantiate(Tessel::Core::kBackgroundMusicTemplate);
    Frame();  // the managers' Start
    // Clears whatever was recorded during setup, so each test counts its own plays from zero.
    Recorded().ClearPlayed();
  }

  // Dereferences the singleton, so it must not be used once the manager is gone.
  static SoundManager& Sounds() { return *SoundManager::instance; }
  static ObjectPool& Pool() { return *Sounds().soundPool.Get(); }
  // Players out of the pool now.
  static int ActivePlayers() {
    std::vector<SoundFx*> players;
    // The search skips players waiting in the pool: once a burst has come back it finds 0,
    // although the pool's CreatedCount is unchanged.
    Pool().Object().GetComponentsInChildren<SoundFx>(players);
    return int(players.size());
  }
  int Plays(std::string_view name) { return Recorded().CountPlayed(name); }
};

TEST_F(SoundTest, PlaysOnlyWhileTheStoredSwitchIsOne) {
  struct Case {
    const char* name;
    bool store;
    int value;
    int plays;
  };
  // The value 2 is there because the switch is compared with one, not tested for nonzero. An
  // absent key counts as off.
  const Case cases[] = {{"absent", false, 0, 0}, {"0", true, 0, 0}, {"1", true, 1, 1}, {"2", true, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the key first keeps the previous case's value from leaking into the "absent" case
    // or any other.
    engine::Prefs::DeleteKey(PrefKeys::kSoundEnabled);
    if (c.store) engine::Prefs::SetInt(PrefKeys::kSoundEnabled, c.value);
    Recorded().ClearPlayed();
    Sounds().PlaySound("CandyMatch");
    EXPECT_EQ(Plays("CandyMatch"), c.plays);
    // A refused play must not take a player from the pool either.
    EXPECT_EQ(ActivePlayers(), c.plays);
    hw.RunFor(3.0);  // every player back
  }
}

// The switch goes on, off, on, off, with a "Button" play after each change. Those made while it is
// on get through, so the record holds "Rain" and two "Button" entries. Three players are then out,
// since turning the switch off affects new plays, not running ones.
TEST_F(SoundTest, SwitchIsReadOnEveryPlayAndLeavesPlayingSoundsAlone) {
  Sounds().SetSoundEnabled(true);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kSoundEnabled), 1);
  Sounds().PlaySound("Rain", true);
  Sounds().PlaySound("Button");
  Sounds().SetSoundEnabled(false);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kSoundEnabled), 0);
  Sounds().PlaySound("Button");
  Sounds().ToggleSound();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kSoundEnabled), 1);
  Sounds().PlaySound("Button");
  Sounds().ToggleSound();
  Sounds().PlaySound("Button");
  EXPECT_EQ(Recorded().PlayedNames(), (std::vector<std::string>{"Rain", "Button", "Button"}));
  Frame();
  EXPECT_EQ(ActivePlayers(), 3) << "switching off stops nothing already playing";
}

TEST_F(SoundTest, EveryGameSoundIsRegisteredWithItsClip) {
  Sounds().SetSoundEnabled(true);
  std::vector<std::string> expected;
  for (std::string_view name : Tessel::Core::kSoundNames) {
    SCOPED_TRACE(std::string(name));
    auto it = Sounds().nameToSound.find(name);
    // Stops the test when the name is missing, because the iterator is dereferenced next.
    ASSERT_NE(it, Sounds().nameToSound.end());
    EXPECT_FALSE(it->second->Empty()) << "resources/sounds/" << name << ".wav is missing or unreadable";
    Sounds().PlaySound(name);
    expected.emplace_back(name);
  }
  // Plays are recorded under the clip's name, so equality here also shows that each registered
  // name leads to the clip of that name, in the same order.
  EXPECT_EQ(Recorded().PlayedNames(), expected);
  for (const engine::PlayRecord& r : Recorded().Played()) EXPECT_EQ(r.bus, engine::AudioBus::Effects);
}

// The clip lasts 0.5 seconds, so its player is due back at 0.6. The checks sit on both sides of
// that moment: at 0.55 the clip is over but the player is still out, and at 0.61 it has returned.
TEST_F(SoundTest, PlayerGoesBackToThePoolAClipLengthAndATenthLater) {
  Sounds().SetSoundEnabled(true);
  struct Case {
    const char* name;
    bool loop;
  };
  for (const Case c : {Case{"one shot", false}, Case{"looped, stopped all the same", true}}) {
    SCOPED_TRACE(c.name);
    Sounds().AddSounds({Tone("Beep", 0.5)});
    Sounds().PlaySound("Beep", c.loop);
    ASSERT_EQ(ActivePlayers(), 1);
    // Fetched while the player is out, since the search would not find it after its return. The
    // pointer stays usable because a returned player is kept for reuse, not destroyed.
    engine::AudioSource* source = Pool().Object().GetComponentInChildren<SoundFx>()->audioSource.Get();
    EXPECT_EQ(source->Loop(), c.loop);
    hw.RunFor(0.55);
    EXPECT_EQ(ActivePlayers(), 1);
    EXPECT_EQ(source->IsPlaying(), c.loop) << "a one-shot has ended, a loop goes on";
    hw.RunFor(0.06);
    EXPECT_EQ(ActivePlayers(), 0);
    // This matters for the looped case, whose source would otherwise go on sounding from inside
    // the pool.
    EXPECT_FALSE(source->IsPlaying());
  }
}

TEST_F(SoundTest, StopSoundReturnsOnlyThatSoundsPlayers) {
  Sounds().SetSoundEnabled(true);
  Sounds().PlaySound("Rain", true);
  // Two players share one clip, so stopping by name must return both, not just the first match.
  Sounds().PlaySound("Rain", true);
  Sounds().PlaySound("Win");
  ASSERT_EQ(ActivePlayers(), 3);
  Sounds().StopSound("Rain");
  // No frame runs between the stop and this count, so the players must go back at once rather than
  // at their usual time.
  ASSERT_EQ(ActivePlayers(), 1);
  EXPECT_EQ(Pool().Object().GetComponentInChildren<SoundFx>()->audioSource->Clip()->Name(), "Win");
  Sounds().StopSound("NoSuchSound");  // nothing to stop
  EXPECT_EQ(ActivePlayers(), 1);
}

TEST_F(SoundTest, PoolGrowsForOverlapsAndThenMakesNoMorePlayers) {
  Sounds().SetSoundEnabled(true);
  const int made = Pool().CreatedCount();
  // The pool is filled before the first play, so the count already equals its configured size.
  EXPECT_EQ(made, Tessel::Core::kSoundPoolSize);
  // Three more than the pool holds, which forces it to create exactly three extra players.
  const int burst = Tessel::Core::kSoundPoolSize + 3;
  for (int i = 0; i < burst; ++i) Sounds().PlaySound("CandyMatch");
  EXPECT_EQ(ActivePlayers(), burst);
  EXPECT_EQ(Pool().CreatedCount(), burst);
  hw.RunFor(3.0);
  EXPECT_EQ(ActivePlayers(), 0);
  // Three more bursts of the same size must be served by the players already made; if returned
  // ones were not reused, CreatedCount would rise.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < burst; ++i) Sounds().PlaySound("CandyMatch");
    hw.RunFor(3.0);
  }
  EXPECT_EQ(Pool().CreatedCount(), burst) << "returned players are used again";
}

// Of the four plays, just the second is heard: the first comes before the clip is added, the third
// after it is removed, and the last passes a null clip. The null entry given to AddSounds must be
// tolerated too.
TEST_F(SoundTest, AddedAndRemovedClipsAndUnknownNames) {
  Sounds().SetSoundEnabled(true);
  const engine::ClipRef beep = Tone("Beep", 0.1);
  Sounds().PlaySound("Beep");
  Sounds().AddSounds({beep, nullptr});
  Sounds().PlaySound("Beep");
  Sounds().RemoveSounds({beep});
  Sounds().PlaySound("Beep");
  Sounds().PlaySound(engine::ClipRef{});
  EXPECT_EQ(Recorded().PlayedNames(), std::vector<std::string>{"Beep"});
}

TEST_F(SoundTest, FirstManagerStaysAcrossScenesAndLaterCopiesStepAside) {
  SoundManager* first = SoundManager::instance;
  BackgroundMusic* firstMusic = BackgroundMusic::Instance;
  engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
  engine::Templates::Instantiate(Tessel::Core::kBackgroundMusicTemplate);
  // Gives the copies a frame to notice the existing managers and destroy themselves.
  Frame();
  EXPECT_EQ(SoundManager::instance, first);
  EXPECT_EQ(BackgroundMusic::Instance, firstMusic);
  std::vector<SoundManager*> managers;
  for (engine::SceneObject* r : hw.world().Roots()) r->GetComponentsInChildren<SoundManager>(managers);
  EXPECT_EQ(managers.size(), 1u) << "the copy destroyed its own object";

  hw.world().LoadScene("EmptyScene");
  Frame();
  // Must hold before Sounds() is used again, since that dereferences the instance.
  ASSERT_EQ(SoundManager::instance, first);
  EXPECT_EQ(BackgroundMusic::Instance, firstMusic);
  Sounds().SetSoundEnabled(true);
  Sounds().PlaySound("Win");
  // Playing after the load shows that the manager's pool survived along with it.
  EXPECT_EQ(Plays("Win"), 1);
}

TEST_F(SoundTest, PlaySoundComponentForwardsToTheManager) {
  Sounds().SetSoundEnabled(true);
  auto* ps = hw.world().CreateObject("Buttons")->AddComponent<Tessel::Core::PlaySound>();
  ps->Play("Button");
  ps->PlayLooped("Rain");
  EXPECT_EQ(ActivePlayers(), 2);
  ps->Stop("Rain");
  EXPECT_EQ(ActivePlayers(), 1);
  EXPECT_EQ(Recorded().PlayedNames(), (std::vector<std::string>{"Button", "Rain"}));
  // Index 1 is "Rain", the second play, so the component's looped call must pass the loop flag on.
  EXPECT_TRUE(Recorded().Played()[1].loop);
}

// --- music ---------------------------------------------------------------------------

class MusicTest : public SoundTest {
 protected:
  static BackgroundMusic& Music() { return *BackgroundMusic::Instance; }
  // Returns the source of the given track. It throws when there is none, because a reference
  // cannot be null; the test framework reports the exception as a failure.
  static engine::AudioSource& Source(MusicType type) {
    for (auto& d : Music().musicDatas) {
      if (d.MusicType == type) return *d.AudioSource.Get();
    }
    throw std::runtime_error("no such track");
  }
  // The track's configured full volume, not the source's current one. The -1 for a missing track
  // matches no real volume, so a comparison with it fails.
  static float Volume(MusicType type) {
    for (auto& d : Music().musicDatas) {
      if (d.MusicType == type) return d.Volume;
    }
    return -1.0f;
  }
  // Valid after the first Play; until then currentMusicData is null.
  static MusicType Current() { return Music().currentMusicData->MusicType; }
};

TEST_F(MusicTest, TrackFadesInWhenStarted) {
  // An absent music switch reads as muted, so music tests turn it on before expecting a track to
  // be heard.
  Music().Mute(false);
  ASSERT_EQ(Music().currentMusicData, nullptr);
  Music().Play(MusicType::lobby);
  EXPECT_EQ(Current(), MusicType::lobby);
  engine::AudioSource& lobby = Source(MusicType::lobby);
  EXPECT_TRUE(lobby.IsPlaying());
  EXPECT_TRUE(lobby.Loop());
  // Checked before any frame has run: the track is already playing but still silent.
  EXPECT_FLOAT_EQ(lobby.Volume(), 0.0f);
  hw.RunFor(0.1);
  // The fade takes about 0.2 seconds, so after 0.1 the volume is near half. The tolerance allows
  // for the fade advancing in whole frames.
  EXPECT_NEAR(lobby.Volume(), Volume(MusicType::lobby) * 0.5f, 0.05f);
  hw.RunFor(0.15);
  EXPECT_FLOAT_EQ(lobby.Volume(), Volume(MusicType::lobby));
  ASSERT_EQ(Recorded().Played().size(), 1u);
  EXPECT_EQ(Recorded().Played()[0].clip, "lobby");
  EXPECT_EQ(Recorded().Played()[0].bus, engine::AudioBus::Music);
}

TEST_F(MusicTest, SwitchingTracksFadesTheOldOutPausesItAndFadesTheNewIn) {
  Music().Mute(false);
  Music().Play(MusicType::lobby);
  hw.RunFor(0.5);
  engine::AudioSource& lobby = Source(MusicType::lobby);
  engine::AudioSource& ingame = Source(MusicType::ingame);

  Music().Play(MusicType::ingame);
  hw.RunFor(0.1);
  EXPECT_NEAR(lobby.Volume(), Volume(MusicType::lobby) * 0.5f, 0.05f);
  EXPECT_TRUE(lobby.IsPlaying());
  EXPECT_FALSE(ingame.IsPlaying()) << "the new track waits for the old one's fade";
  // Now 0.22 seconds after the switch, just past the old track's fade, so the lobby has been
  // paused and the new track has started.
  hw.RunFor(0.12);
  EXPECT_TRUE(lobby.IsPaused());
  EXPECT_TRUE(ingame.IsPlaying());
  EXPECT_EQ(Current(), MusicType::ingame);
  hw.RunFor(0.25);
  EXPECT_FLOAT_EQ(ingame.Volume(), Volume(MusicType::ingame));

  // The same track again changes nothing.
  const std::size_t plays = Recorded().Played().size();
  Music().Play(MusicType::ingame);
  hw.RunFor(0.3);
  // An unchanged record shows that the running track was not started over.
  EXPECT_EQ(Recorded().Played().size(), plays);
  EXPECT_FLOAT_EQ(ingame.Volume(), Volume(MusicType::ingame));
  EXPECT_TRUE(ingame.IsPlaying());

  // Back to the lobby: it resumes where it was paused.
  const double pausedAt = lobby.Time();
  Music().Play(MusicType::lobby);
  // About 0.2 seconds go to fading out the ingame track, leaving the lobby roughly 0.05 seconds of
  // play. Its position must thus lie slightly beyond pausedAt; a restart from zero would fall
  // below it, since the lobby had already played for over half a second.
  hw.RunFor(0.25);
  EXPECT_TRUE(lobby.IsPlaying());
  EXPECT_GT(lobby.Time(), pausedAt);
  EXPECT_LT(lobby.Time(), pausedAt + 0.2);
}

TEST_F(MusicTest, MutedSwitchStartsTheNewTrackSilentlyAndUnmutingStartsIt) {
  Music().Mute(false);
  Music().Play(MusicType::lobby);
  hw.RunFor(0.3);
  Music().Mute(true);
  EXPECT_TRUE(Source(MusicType::lobby).IsPaused());

  // With nothing audible there is no fade to wait for, so the current track changes within this
  // call, yet the new one stays silent.
  Music().Play(MusicType::ingame);
  EXPECT_EQ(Current(), MusicType::ingame) << "no fade while muted: the switch is at once";
  hw.RunFor(0.3);
  EXPECT_FALSE(Source(MusicType::ingame).IsPlaying());

  Tessel::Core::SoundManager::instance->SetMusicEnabled(true);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), 1);
  EXPECT_TRUE(Source(MusicType::ingame).IsPlaying());
  EXPECT_FALSE(Source(MusicType::lobby).IsPlaying());
  // No frame has run since unmuting, so the track must return at full volume directly, without a
  // fade.
  EXPECT_FLOAT_EQ(Source(MusicType::ingame).Volume(), Volume(MusicType::ingame));
}

TEST_F(MusicTest, MusicSwitchStoresAndPausesOrResumes) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas below capture nothing and reach the
    // managers through their singletons.
    void (*action)();
    int stored;
    bool playing;
  };
  // The order matters: each row starts from the state left by the one before. "ToggleMusic from
  // on", for instance, relies on the second row having stored 1.
  const Case cases[] = {
      {"SetMusicEnabled(false)", [] { SoundManager::instance->SetMusicEnabled(false); }, 0, false},
      {"SetMusicEnabled(true)", [] { SoundManager::instance->SetMusicEnabled(true); }, 1, true},
      {"ToggleMusic from on", [] { SoundManager::instance->ToggleMusic(); }, 0, false},
      {"ToggleMusic from off", [] { SoundManager::instance->ToggleMusic(); }, 1, true},
      {"Mute(true)", [] { BackgroundMusic::Instance->Mute(true); }, 0, false},
      {"Mute(false)", [] { BackgroundMusic::Instance->Mute(false); }, 1, true},
  };
  Music().Mute(false);
  Music().Play(MusicType::ingame);
  hw.RunFor(0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.action();
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), c.stored);
    EXPECT_EQ(Music().Muted(), c.stored == 0);
    EXPECT_EQ(Source(MusicType::ingame).IsPlaying(), c.playing);
    // A silenced track must be paused, not stopped, so that it can resume from its position.
    EXPECT_EQ(Source(MusicType::ingame).IsPaused(), !c.playing);
    hw.RunFor(0.1);
  }
}

TEST_F(MusicTest, AbsentSwitchReadsAsMuted) {
  engine::Prefs::DeleteKey(PrefKeys::kMusicEnabled);
  EXPECT_TRUE(Music().Muted());
  Music().Play(MusicType::lobby);
  hw.RunFor(0.3);
  EXPECT_FALSE(Source(MusicType::lobby).IsPlaying());
  // No play is recorded at all, so the track was not merely started at zero volume.
  EXPECT_TRUE(Recorded().Played().empty());
}

TEST_F(MusicTest, UnmutingAPlayingTrackDoesNotStartItOver) {
  Music().Mute(false);
  Music().Play(MusicType::lobby);
  hw.RunFor(0.5);
  const double at = Source(MusicType::lobby).Time();
  SoundManager::instance->SetMusicEnabled(true);
  // No frame passes between the two readings, so an equal time is fine; a restart would drop it
  // back from about 0.5 to the beginning.
  EXPECT_GE(Source(MusicType::lobby).Time(), at);
  EXPECT_EQ(Recorded().Played().size(), 1u);
}

TEST_F(MusicTest, SwitchesWithoutAPlayerOnlyStoreTheValue) {
  BackgroundMusic::Instance->Object().Destroy();
  // Lets the destruction finish, after which the singleton pointer must be null. The sound
  // manager's music calls then have to work without a player.
  Frame();
  ASSERT_EQ(BackgroundMusic::Instance, nullptr);
  SoundManager::instance->SetMusicEnabled(false);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), 0);
  SoundManager::instance->ToggleMusic();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), 1);
}

}  // namespace
