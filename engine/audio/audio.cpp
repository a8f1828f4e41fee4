#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// What a device-opening thread found; read by the game's thread once `done`.
struct Opening {
  std::thread thread;
  std::atomic<bool> done{false};
  SDL_AudioDeviceID device = 0;
  LogLevel level = LogLevel::Info;
  std::string message;  // logged by the game's thread: log sinks are not thread-safe
};

struct AudioState {
  // At exit without Audio::Close the device thread may still be mixing: stop it
  // before the mixer goes.
  ~AudioState() {
    if (opening.thread.joinable()) opening.thread.join();
    if (opening.device != 0) SDL_CloseAudioDevice(opening.device);
    if (device != 0) SDL_CloseAudioDevice(device);
  }
  std::unique_ptr<AudioMixer> mixer;
  std::unique_ptr<HeadlessAudio> offline;  // Null and Headless mix here
  AudioBackendKind kind = AudioBackendKind::Null;
  SDL_AudioDeviceID device = 0;
  VoiceHandle music{};
  Opening opening;
  bool pending = false;  // a Device still being opened by `opening`
};

AudioState& S() {
  static AudioState s;
  return s;
}

void SDLCALL FillBuffer(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(user);
  mixer->Mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * kMixChannels));
}

// Opens the SDL device for `mixer`; 0 when there is none. What to log goes to
// `level` and `message`.
SDL_AudioDeviceID OpenDevice(AudioMixer* mixer, LogLevel& level, std::string& message) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    level = LogLevel::Warning;
    message = "No audio device (" + std::string(SDL_GetError()) + "); sound is off";
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = 1024;  // ~23 ms: low enough for taps, safe against underruns
  want.callback = FillBuffer;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    level = LogLevel::Warning;
    message = "No audio device (" + std::string(SDL_GetError()) + "); sound is off";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  level = LogLevel::Info;
  message = std::string("Audio: ") + (driver ? driver : "?") + " device at " + std::to_string(kMixRate) + " Hz";
  SDL_PauseAudioDevice(dev, 0);
  return dev;
}

}  // namespace

// After the device was tried: a missing one leaves sound off (the Null backend).
void Audio::SettleBackend() {
  AudioState& s = S();
  if (s.kind == AudioBackendKind::Device && s.device == 0) s.kind = AudioBackendKind::Null;
  if (s.kind != AudioBackendKind::Device) {
    s.offline.reset(new HeadlessAudio(*s.mixer));
    if (s.kind == AudioBackendKind::Headless) s.mixer->SetListener(&s.offline->recorder_);
  }
}

// Takes over what the opening thread found once it is done (or waits for it).
void Audio::AdoptOpening(bool wait) {
  AudioState& s = S();
  if (!s.pending || (!wait && !s.opening.done.load(std::memory_order_acquire))) return;
  s.opening.thread.join();
  s.pending = false;
  s.device = s.opening.device;
  s.opening.device = 0;
  s.opening.done.store(false, std::memory_order_relaxed);
  Log(s.opening.level, s.opening.message);
  SettleBackend();
}

bool Audio::Open(AudioBackendKind kind, int voices) {
  Close();
  AudioState& s = S();
  s.mixer = std::make_unique<AudioMixer>(voices);
  s.kind = kind;
  if (kind == AudioBackendKind::Device) {
    LogLevel level = LogLevel::Info;
    std::string message;
    s.device = OpenDevice(s.mixer.get(), level, message);
    Log(level, message);
  }
  SettleBackend();
  return s.kind == kind;
}

void Audio::OpenInBackground(int voices) {
  Close();
  AudioState& s = S();
  s.mixer = std::make_unique<AudioMixer>(voices);
  s.kind = AudioBackendKind::Device;
  s.pending = true;
  AudioMixer* mixer = s.mixer.get();
  Opening& o = s.opening;
  o.thread = std::thread([mixer, &o] {
    o.device = OpenDevice(mixer, o.level, o.message);
    // SDL frees what it keeps per thread only for threads it made itself.
    SDL_TLSCleanup();
    o.done.store(true, std::memory_order_release);
  });
}

bool Audio::DeviceOpening() { return S().pending; }

void Audio::FinishOpening() { AdoptOpening(true); }

void Audio::Close() {
  AudioState& s = S();
  AdoptOpening(true);
  if (s.device != 0) {
    // Waits for a running callback, so the mixer can go after it.
    SDL_CloseAudioDevice(s.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = 0;
  }
  s.offline.reset();
  s.mixer.reset();
  s.music = {};
  s.kind = AudioBackendKind::Null;
}

bool Audio::IsOpen() { return S().mixer != nullptr; }
AudioBackendKind Audio::Backend() { return S().kind; }
AudioMixer* Audio::Mixer() { return S().mixer.get(); }

HeadlessAudio* Audio::Headless() {
  AudioState& s = S();
  return s.mixer && s.kind == AudioBackendKind::Headless ? s.offline.get() : nullptr;
}

void Audio::Update(Micros delta) {
  AudioState& s = S();
  if (!s.mixer) return;
  AdoptOpening(false);
  if (s.offline && (s.kind == AudioBackendKind::Null || s.offline->followFrameClock)) s.offline->FollowClock(delta);
  s.mixer->ReleaseFinished();
}

VoiceHandle Audio::Play(const ClipRef& clip, const PlayParams& params) {
  AudioMixer* m = Mixer();
  return m ? m->Play(clip, params) : VoiceHandle{};
}

VoiceHandle Audio::PlayOneShot(const ClipRef& clip, float volume, float pitch) {
  PlayParams p;
  p.volume = volume;
  p.pitch = pitch;
  return Play(clip, p);
}

void Audio::PlayMusic(const ClipRef& clip, float volume, float fadeSeconds) {
  AudioState& s = S();
  if (!s.mixer) return;
  AudioMixer& m = *s.mixer;
  if (m.IsAlive(s.music) && clip && m.Clip(s.music) == clip.get()) {
    m.Resume(s.music);
    m.FadeTo(s.music, volume, fadeSeconds);
    return;
  }
  m.FadeTo(s.music, 0.0f, fadeSeconds, FadeEnd::Stop);
  PlayParams p;
  p.volume = volume;
  p.loop = true;
  p.bus = AudioBus::Music;
  p.fadeInSeconds = fadeSeconds;
  s.music = m.Play(clip, p);
}

void Audio::StopMusic(float fadeSeconds) {
  AudioState& s = S();
  if (!s.mixer) return;
  s.mixer->FadeTo(s.music, 0.0f, fadeSeconds, FadeEnd::Stop);
  s.music = {};
}

void Audio::PauseMusic() {
  if (AudioMixer* m = Mixer()) m->Pause(S().music);
}

void Audio::ResumeMusic() {
  if (AudioMixer* m = Mixer()) m->Resume(S().music);
}

VoiceHandle Audio::MusicVoice() { return S().music; }

// --- headless ----------------------------------------------------------------------

HeadlessAudio::HeadlessAudio(AudioMixer& mixer) : mixer_(mixer) {}

std::span<const float> HeadlessAudio::Mix(int frames) {
  if (frames <= 0) return {};
  const std::size_t need = std::size_t(frames) * kMixChannels;
  if (buffer_.size() < need) buffer_.resize(need);
  mixer_.Mix(buffer_.data(), frames);
  return {buffer_.data(), need};
}

void HeadlessAudio::MixAway(std::int64_t frames) { mixer_.Skip(frames); }

void HeadlessAudio::Advance(double seconds) {
  if (seconds > 0.0) MixAway(std::int64_t(seconds * kMixRate + 0.5));
}

void HeadlessAudio::FollowClock(Micros delta) {
  if (delta <= 0) return;
  // Whole frames owed since the clock was first followed, so rounding never drifts.
  clockMicros_ += delta;
  const std::int64_t due = clockMicros_ * kMixRate / 1000000;
  MixAway(due - clockFrames_);
  clockFrames_ = due;
}

std::vector<std::string> HeadlessAudio::PlayedNames() const {
  std::vector<std::string> names;
  for (const PlayRecord& r : recorder_.played) {
    if (r.started) names.push_back(r.clip);
  }
  return names;
}

int HeadlessAudio::CountPlayed(std::string_view clip) const {
  int n = 0;
  for (const PlayRecord& r : recorder_.played) n += r.started && r.clip == clip;
  return n;
}

// --- world system ------------------------------------------------------------------

AudioSystem::AudioSystem(AudioBackendKind kind, int voices) {
  if (kind == AudioBackendKind::Device)
    Audio::OpenInBackground(voices);
  else
    Audio::Open(kind, voices);
}

AudioSystem::~AudioSystem() { Audio::Close(); }

void AudioSystem::EndFrame(World& world) {
  AudioSource::AdoptDecodedClips();
  Audio::Update(world.DeltaMicros());
}

}  // namespace engine
