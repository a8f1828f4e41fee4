#include "app/app.h"

#include "app/services.h"
#include "game/core/base_scene.h"
#include "game/map/iap_manager.h"
#include "game/map/home_scene.h"
#include "game/map/map_scenes.h"
#include "game/play/game_scene.h"
#include "game/play/play_scenes.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "game/board/game_board.h"
#include "game/core/base_scene.h"
#include "game/core/game_config_manager.h"
#include "game/core/lives_system.h"
#include "game/map/purchase_alert.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "app/scenes.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/platform/event_pump.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"

namespace tessel_app {
namespace {

// The signal that asked the game to stop (SIGINT, SIGTERM), 0 while none did.
// The loop looks at it every frame and while it waits for the next one.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int signal) { g_signal = signal; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for the next frame ends at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

engine::Micros SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Past a level's opening popup: the idle test measures the scene at rest.
constexpr double kIdleWarmUpSeconds = 3.0;
// After this many frames in a row left the screen as it was, the loop steps at
// kStillFrameInterval until a frame changes or an event comes, which wakes it at
// once: a still screen costs a third, and what starts moving by itself shows at
// most that much later.
constexpr int kStillFrames = 30;
constexpr engine::Micros kStillFrameInterval = 50'000;
// A frame that changed at most this share of the screen moved something small
// by itself (a candy bobbing, a glint). After a run of such frames, with no
// input for a while, the loop steps at 2/5 of the rate (24 frames a second at
// 60 Hz): motion that slow moves about a pixel a frame even so, which is all
// whole-pixel drawing can show, and input still wakes the loop at once.
constexpr double kAmbientShare = 0.08;
constexpr int kAmbientFrames = 10;
constexpr int kAmbientSlowdownTenths = 25;
constexpr engine::Micros kQuietAfterInput = 2'000'000;

}  // namespace

App::App(AppOptions options) : options_(std::move(options)), startMicros_(SteadyMicros()) {}

namespace {

// A "VmRSS:"-style line of /proc/self/status in MiB, or -1.
double StatusMiB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1.0;
  char line[256];
  double mib = -1.0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, n) == 0) {
      mib = std::strtod(line + n, nullptr) / 1024.0;
      break;
    }
  }
  std::fclose(f);
  return mib;
}

}  // namespace

// After every frame: the first one drawn is reported once.
void App::ReportStartup() {
  if (!options_.startupReport || firstFrameReported_) return;
  firstFrameReported_ = true;
  std::printf("startup: first frame drawn %.1f ms after start; resident %.1f MiB\n",
              double(SteadyMicros() - startMicros_) / 1000.0, StatusMiB("VmRSS:"));
  std::fflush(stdout);
}

App::~App() {
  // The world's components go first, then what draws them.
  if (services_) services_->Detach();
  replay_.reset();
  world_.reset();
  services_.reset();
  render_.reset();
  window_.reset();
  offscreen_.reset();
  if (!replayDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(replayDataDir_, ec);
  }
  // No SDL_Quit: the window and renderer are gone already, and quitting video
  // unloads the GL driver, whose own small leaks then show up in the sanitizer
  // build with no module name to suppress them by. The process ends here anyway.
}

std::string App::FirstScene() const {
  // A replay is one level's play.
  if (!options_.record.empty() || !options_.replay.empty()) return std::string(Tessel::Game::Scenes::kGameScene);
  if (!options_.scene.empty()) return options_.scene;
  if (options_.gallery) return kGalleryScene;
  // A level asked for starts at once; otherwise the game opens at home.
  if (options_.level) return std::string(Tessel::Game::Scenes::kGameScene);
  return std::string(Tessel::Game::Scenes::kHomeScene);
}

engine::Micros App::FrameInterval() const {
  int fps = engine::Screen::TargetFrameRate();
  if (fps <= 0) {
    SDL_DisplayMode mode{};
    fps = 60;
    if (window_ && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_->Window()), &mode) == 0 &&
        mode.refresh_rate > 0) {
      fps = mode.refresh_rate;
    }
  }
  return 1'000'000 / std::clamp(fps, 1, 1000);
}

void App::ApplySafeArea() {
  if (options_.safeArea) {
    const auto& s = *options_.safeArea;
    engine::Screen::SetSafeAreaInsets(s[0], s[1], s[2], s[3]);
  }
}

// A replayed or recorded play depends on nothing but its seeds, its level, its
// screen and its inputs: a fixed frame rate, a fresh data folder (first-run
// balances), no pauses.
bool App::StartReplay() {
  tessel_replay::Replay replay;
  if (!options_.replay.empty()) {
    std::string error;
    if (!tessel_replay::ReadReplay(options_.replay, replay, error)) {
      std::fprintf(stderr, "tessel: --replay: %s\n", error.c_str());
      return false;
    }
    options_.width = replay.width;
    options_.height = replay.height;
  } else {
    const std::uint64_t seed =
        options_.seed ? *options_.seed : std::uint64_t(std::random_device{}()) << 32 | std::random_device{}();
    replay.seeds = tessel_replay::SeedsFrom(seed);
    replay.level = options_.level.value_or(1);
    replay.width = options_.width;
    replay.height = options_.height;
  }
  // The world's clock always steps 1/60 s a frame; --fps only paces the window
  // (a larger one plays the replay faster).
  replay.fps = 60;
  options_.safeArea.reset();
  options_.level = replay.level;
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "tessel-replay-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::fprintf(stderr, "tessel: no temporary folder for the replay's data\n");
    return false;
  }
  replayDataDir_ = tmpl;
  options_.dataDir = tmpl;
  pendingReplay_ = std::move(replay);
  return true;
}

bool App::Start() {
  if ((!options_.record.empty() || !options_.replay.empty()) && !StartReplay()) {
    exitCode_ = 2;
    return false;
  }
  if (!options_.resources.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.resources, ec)) {
      std::fprintf(stderr, "tessel: --resources: not a folder: %s\n", options_.resources.c_str());
      exitCode_ = 2;
      return false;
    }
    engine::Resources::SetRoot(options_.resources);
  }
  // The storage services read the data folder from here.
  if (!options_.dataDir.empty()) {
    ::setenv("TESSEL_DATA_DIR", options_.dataDir.c_str(), 1);
    engine::DataFolder::Set(options_.dataDir);
  }
  engine::Random::Seed(options_.seed ? *options_.seed
                                     : std::uint64_t(std::random_device{}()) << 32 | std::random_device{}());
  if (pendingReplay_) tessel_replay::SeedProcess(pendingReplay_->seeds);

  RegisterAppScenes();
  Tessel::Game::Scenes::RegisterPlayScenes();
  Tessel::Game::Scenes::RegisterMapScenes();
  if (options_.level) Tessel::Game::Scenes::GameScene::defaultLevel = *options_.level;
  const std::string scene = FirstScene();
  if (!engine::Scenes::Has(scene)) {
    std::fprintf(stderr, "tessel: unknown scene: %s\n", scene.c_str());
    exitCode_ = 2;
    return false;
  }
  engine::Screen::SetTargetFrameRate(options_.fps);

  if (options_.headless) {
    engine::Screen::SetSize(options_.width, options_.height);
    if (!options_.screenshot.empty()) {
      offscreen_ = std::make_unique<engine::OffscreenPainter>(options_.width, options_.height);
      if (!offscreen_->Ok()) {
        exitCode_ = 1;
        return false;
      }
    }
    render_ = std::make_unique<engine::RenderSystem>(offscreen_.get());
    const int fps = options_.fps > 0 ? options_.fps : 60;
    world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>(fps));
  } else {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      std::fprintf(stderr, "tessel: SDL could not start: %s\n", SDL_GetError());
      exitCode_ = 1;
      return false;
    }
    engine::WindowOptions w;
    w.width = options_.width;
    w.height = options_.height;
    w.forceSoftware = options_.software;
    window_ = engine::WindowPainter::Create(w);
    if (!window_) {
      std::fprintf(stderr, "tessel: no window (is there a display? try --headless)\n");
      exitCode_ = 1;
      return false;
    }
    const engine::Vec2 px = window_->OutputSize();
    engine::Screen::SetSize(int(px.x), int(px.y));
    render_ = std::make_unique<engine::RenderSystem>(window_.get());
    world_ = pendingReplay_ ? std::make_unique<engine::World>(std::make_unique<engine::ManualClock>(60))
                            : std::make_unique<engine::World>();
  }
  ApplySafeArea();
  ServiceOptions services;
  services.headless = options_.headless;
  services.window = window_ ? window_->Window() : nullptr;
  services.analyticsUrl = options_.analyticsUrl;
  if (services.analyticsUrl.empty()) {
    if (const char* env = std::getenv("TESSEL_ANALYTICS_URL")) services.analyticsUrl = env;
  }
  services.authAuthority = options_.authAuthority;
  services.authCaFile = options_.authCaFile;
  services.authSystemBrowser = options_.authSystemBrowser;
  services_ = std::make_unique<AppServices>(*world_, services);
  // The root object is made by each scene's loader; the store listener joins it.
  Tessel::Game::Common::InstallStoreListener(*world_);
  world_->AddSystem(render_.get());
  world_->LoadScene(scene);
  if (pendingReplay_) {
    const auto mode =
        options_.replay.empty() ? tessel_replay::Session::Mode::Record : tessel_replay::Session::Mode::Play;
    replay_ = std::make_unique<tessel_replay::Session>(*world_, mode, std::move(*pendingReplay_));
    pendingReplay_.reset();
  }
  return true;
}

bool App::StepReplay() {
  if (!replay_) {
    world_->Step();
    return true;
  }
  replay_->BeforeStep();
  world_->Step();
  replay_->AfterStep();
  if (options_.record.size() > 0) {
    if (replay_->Ended() && !replayWritten_) {
      replayWritten_ = true;
      std::string error;
      if (tessel_replay::WriteReplay(options_.record, replay_->Result(), error)) {
        const tessel_replay::Ending& e = *replay_->Result().ending;
        std::printf("replay written to %s: %s at frame %lld, score %d, %d moves\n", options_.record.c_str(),
                    e.outcome.c_str(), static_cast<long long>(e.frame), e.score, e.moves);
        std::fflush(stdout);
      } else {
        std::fprintf(stderr, "tessel: --record: %s\n", error.c_str());
        exitCode_ = 1;
      }
    }
    return true;
  }
  if (replay_->Reached() && replayEndFrame_ < 0) {
    replayEndFrame_ = world_->FrameCount();
    const tessel_replay::Replay& r = replay_->Result();
    if (replay_->Matches()) {
      std::printf("replay: the same ending: %s at frame %lld, score %d, %d moves\n", r.ending->outcome.c_str(),
                  static_cast<long long>(r.ending->frame), r.ending->score, r.ending->moves);
    } else {
      tessel_replay::Replay recorded;
      std::string error;
      (void)tessel_replay::ReadReplay(options_.replay, recorded, error);
      std::printf("replay: a different ending: %s\n",
                  recorded.ending ? tessel_replay::DescribeDifference(*recorded.ending, replay_->Reached()).c_str()
                                  : "the file records no ending");
      exitCode_ = 1;
    }
    std::fflush(stdout);
  }
  if (replay_->RanOut()) {
    std::printf("replay: the play did not end\n");
    exitCode_ = 1;
    return false;
  }
  // The window shows the ending a moment before it closes.
  return replayEndFrame_ < 0 || (window_ && world_->FrameCount() < replayEndFrame_ + 90);
}

int App::Run() {
  // Before the start: a signal while the game loads stops it at the first frame.
  InstallSignalHandlers();
  if (!Start()) return exitCode_;
  int code = options_.headless ? RunHeadless() : RunWindow();
  if (options_.startupReport) {
    const engine::SdlPainter* p = window_ ? static_cast<engine::SdlPainter*>(window_.get()) : offscreen_.get();
    std::printf("memory: resident %.1f MiB, peak %.1f MiB, after %.2f s of frame time; %d sized copies %.1f MiB\n",
                StatusMiB("VmRSS:"), StatusMiB("VmHWM:"), double(world_->NowMicros()) * 1e-6, p ? p->SizedCopies() : 0,
                p ? double(p->SizedCopyBytes()) / double(1 << 20) : 0.0);
    std::fflush(stdout);
  }
  world_->NotifyQuit();
  if (g_signal != 0) {
    std::fprintf(stderr, "tessel: stopped by %s\n", g_signal == SIGTERM ? "SIGTERM" : "SIGINT");
    // As the shell reports a process its signal ended.
    return 128 + int(g_signal);
  }
  if (code == 0 && Scripted() && ReportRunProblems()) code = 1;
  return code;
}

bool App::Scripted() const { return !options_.screenshot.empty() || options_.after.has_value(); }

void App::CheckRunProblems() {
  auto add = [this](std::string problem) {
    if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end())
      problems_.push_back(std::move(problem));
  };
  try {
    (void)::Game::GameConfigManager::Instance();
  } catch (const std::exception& e) {
    add(std::string("the game configuration cannot be read (") + e.what() + ")");
  }
  if (engine::SceneObject* level = world_->Find("GameScene");
      level != nullptr && level->GetComponent<Tessel::Game::Common::LevelNotLoaded>() != nullptr) {
    add("level " + std::to_string(Tessel::Game::Common::GameBoard::SelectedLevelNumber()) + " could not be loaded");
  }
  if (!progressChecked_) {
    progressChecked_ = true;
    engine::PreferenceStore& prefs = engine::PreferenceStore::Instance();
    const std::filesystem::path folder = prefs.Folder();
    if (!prefs.IsBackedByFile() || ::access(folder.c_str(), W_OK) != 0) {
      add("progress cannot be saved: the data folder " + folder.string() + " cannot be created or written");
      // A player keeps playing, told that nothing sticks.
      if (!options_.headless) {
        if (auto* scene = world_->FindObjectOfType<Tessel::Core::BaseScene>()) {
          Tessel::Game::Common::OpenAlert(*scene, "Cannot save",
                                          "Your progress cannot be saved: the game's data folder cannot be written.");
        }
      }
    }
  }
}

bool App::ReportRunProblems() {
  CheckRunProblems();
  for (const std::string& p : problems_) std::fprintf(stderr, "tessel: the run failed: %s\n", p.c_str());
  return !problems_.empty();
}

bool App::AfterReached() {
  if (!options_.after && options_.screenshot.empty()) return false;
  const double after = options_.after.value_or(0.0);
  if (double(world_->NowMicros()) * 1e-6 + 1e-9 < after) return false;
  if (!options_.screenshot.empty()) {
    engine::SdlPainter* p = window_ ? static_cast<engine::SdlPainter*>(window_.get()) : offscreen_.get();
    if (!p || !p->SavePng(options_.screenshot)) {
      exitCode_ = 1;
    } else {
      engine::LogInfo("Screenshot written: " + options_.screenshot);
    }
  }
  return true;
}

void App::FinishIdleTest() {
  const double cpu = CpuSeconds() - idleStartCpu_;
  const double wall = double(SteadyMicros()) * 1e-6 - idleStartWall_;
  const long long frames = world_->FrameCount() - idleStartFrame_;
  engine::SdlPainter* p = window_ ? static_cast<engine::SdlPainter*>(window_.get()) : offscreen_.get();
  const long long played = p ? p->PlayedFrames() - idleStartPlayed_ : 0;
  const long long inPart = p ? p->PartialFrames() - idleStartPartial_ : 0;
  const double pixels = p ? double(p->PixelsDrawn() - idleStartPixels_) : 0.0;
  const double screen = p ? double(p->OutputSize().x) * double(p->OutputSize().y) : 0.0;
  std::printf(
      "idle-cpu: %.3f s CPU over %.3f s wall = %.2f %% of one core; %lld frames (%.1f fps), %lld drawn (%lld in "
      "part, %.1f %% of the screen a drawn frame)\n",
      cpu, wall, wall > 0 ? 100.0 * cpu / wall : 0.0, frames, wall > 0 ? double(frames) / wall : 0.0, played, inPart,
      played > 0 && screen > 0 ? 100.0 * pixels / (double(played) * screen) : 0.0);
  std::fflush(stdout);
}

int App::RunHeadless() {
  // A screenshot run goes as fast as it can; otherwise frames keep real time.
  const bool paced = options_.screenshot.empty() && !options_.after && options_.replay.empty();
  engine::Micros deadline = SteadyMicros();
  const engine::Micros start = deadline;
  while (!quit_ && g_signal == 0) {
    if (!StepReplay()) break;
    ReportStartup();
    if (world_->FrameCount() == 1) CheckRunProblems();
    if (world_->QuitRequested() || AfterReached()) break;
    if (!paced) continue;
    if (options_.idleCpuTest) {
      const double t = double(SteadyMicros() - start) * 1e-6;
      if (!idleMeasuring_ && t >= kIdleWarmUpSeconds) {
        idleMeasuring_ = true;
        idleStartCpu_ = CpuSeconds();
        idleStartWall_ = double(SteadyMicros()) * 1e-6;
        idleStartFrame_ = world_->FrameCount();
      } else if (idleMeasuring_ && t >= kIdleWarmUpSeconds + *options_.idleCpuTest) {
        FinishIdleTest();
        break;
      }
    }
    deadline += FrameInterval();
    const engine::Micros now = SteadyMicros();
    if (deadline < now) deadline = now;  // late: do not try to catch up
    std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
  }
  return exitCode_;
}

int App::RunWindow() {
  engine::EventPump pump(window_->Window());
  // The sign-in reply wakes the loop like input; without that it is looked for every frame.
  if (const int fd = services_->ReplyFd(); fd >= 0 && pump.Watch(fd)) services_->WatchReplies();
  const auto handle = [this](const SDL_Event& e) { HandleEvent(e); };
  engine::Micros deadline = SteadyMicros();
  const engine::Micros start = deadline;
  pump.Take(handle);
  while (!quit_) {
    if (g_signal != 0) break;

    if (!StepReplay()) break;
    ReportStartup();
    if (world_->FrameCount() == 1) CheckRunProblems();
    if (world_->QuitRequested() || AfterReached()) break;

    if (options_.idleCpuTest) {
      const double t = double(SteadyMicros() - start) * 1e-6;
      if (!idleMeasuring_ && t >= kIdleWarmUpSeconds) {
        idleMeasuring_ = true;
        idleStartCpu_ = CpuSeconds();
        idleStartWall_ = double(SteadyMicros()) * 1e-6;
        idleStartFrame_ = world_->FrameCount();
        idleStartPlayed_ = window_->PlayedFrames();
        idleStartPartial_ = window_->PartialFrames();
        idleStartPixels_ = window_->PixelsDrawn();
      } else if (idleMeasuring_ && t >= kIdleWarmUpSeconds + *options_.idleCpuTest) {
        FinishIdleTest();
        break;
      }
    }

    // Sleep to the next frame's deadline, waking only to take input. A replay's
    // clock counts frames, so it keeps the full rate.
    const bool played = window_->LastFramePlayed();
    stillFrames_ = played ? 0 : stillFrames_ + 1;
    const double screen = double(window_->OutputSize().x) * double(window_->OutputSize().y);
    // Once slowed, frames change that much more each: it stays slowed up to that share.
    const double share =
        ambientFrames_ >= kAmbientFrames ? kAmbientSlowdownTenths / 10.0 * kAmbientShare : kAmbientShare;
    const bool small = !played || double(window_->LastChangedPixels()) <= share * screen;
    ambientFrames_ = small ? ambientFrames_ + 1 : 0;
    engine::Micros now = SteadyMicros();
    const bool still = !replay_ && stillFrames_ >= kStillFrames;
    const bool ambient = !replay_ && ambientFrames_ >= kAmbientFrames && now - lastInputMicros_ >= kQuietAfterInput;
    deadline += still     ? std::max(kStillFrameInterval, FrameInterval())
                : ambient ? FrameInterval() * kAmbientSlowdownTenths / 10
                          : FrameInterval();
    if (deadline < now) deadline = now;  // late: do not try to catch up
    // Take what came during the frame, then sleep, taking what wakes the loop.
    // The deadline stays where it was, so the rate holds. A sleep that runs out
    // saw nothing come: the next frame starts with its input taken.
    for (;;) {
      const engine::Micros before = now;
      // On a still screen an event, on a slowed one input, is answered in the
      // next frame, now.
      if (pump.Take(handle) > 0 && (still || (ambient && lastInputMicros_ >= before))) {
        stillFrames_ = 0;
        ambientFrames_ = 0;
        deadline = before;
      }
      if (quit_ || g_signal != 0) break;
      now = SteadyMicros();
      if (now >= deadline) break;
      const engine::EventPump::Wake wake = pump.Wait(deadline - now);
      if (wake == engine::EventPump::Wake::Deadline) break;
      now = SteadyMicros();
      if (wake == engine::EventPump::Wake::Watched) {
        // A sign-in reply: read in the next frame, now.
        services_->RepliesWaiting();
        deadline = now;
      }
    }
  }
  return exitCode_;
}

void App::SetPaused(bool paused) {
  // A recorded or replayed play must not depend on where the window's focus went.
  if (replay_) return;
  if (paused == paused_) return;
  paused_ = paused;
  world_->NotifyPause(paused);
}

void App::HandleEvent(const SDL_Event& e) {
  engine::Pointer& pointer = world_->Input();
  const float ratio = window_ ? window_->PixelRatio() : 1.0f;
  // A replay plays its own inputs.
  if (!options_.replay.empty() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                                   e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL)) {
    return;
  }
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL: lastInputMicros_ = SteadyMicros(); break;
    default: break;
  }
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
      // Esc is the back key; closing the window quits.
      if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) Tessel::Core::BaseScene::BackPressed(*world_);
      if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0 && window_) window_->ToggleFullscreen();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) pointer.FeedDown({float(e.button.x) * ratio, float(e.button.y) * ratio});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) pointer.FeedUp({float(e.button.x) * ratio, float(e.button.y) * ratio});
      break;
    case SDL_MOUSEMOTION: pointer.FeedMove({float(e.motion.x) * ratio, float(e.motion.y) * ratio}); break;
    case SDL_MOUSEWHEEL: {
      const float dy = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      if (dy != 0.0f) pointer.FeedWheel(dy);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          if (window_) {
            window_->OnResized();
            const engine::Vec2 px = window_->OutputSize();
            engine::Screen::SetSize(int(px.x), int(px.y));
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (window_) window_->Invalidate();
          break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          if (window_) window_->Invalidate();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
      }
      SetPaused(minimised_ || focusLost_);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      SetPaused(focusLost_);
      break;
    default: break;
  }
}

}  // namespace tessel_app
