// App: the game process. Owns the world, the window (or the offscreen target of a
// headless run), the render system and the frame loop.
//
// The loop steps the world, shows the frame, then sleeps until the next frame's
// deadline (engine::EventPump: one look for events a frame, a sleep that wakes
// for input or a sign-in reply), so an idle game uses next to no CPU; while the screen stays as it was the frames come slower, and an event
// wakes the loop at once. While only something small moves by itself and the
// player gives no input, frames come at 2/5 of the rate; input wakes it at once. Pause, resume and quit go to World::NotifyPause / NotifyQuit.
#pragma once

#include <filesystem>
#include <optional>

#include "app/replay/replay.h"

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/time.h"

union SDL_Event;

namespace engine {
class World;
class RenderSystem;
class WindowPainter;
class OffscreenPainter;
class SdlPainter;
}  // namespace engine

namespace tessel_app {

class AppServices;

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs until quit; the process exit code.
  int Run();

  [[nodiscard]] engine::World* GetWorld() const { return world_.get(); }

 private:
  bool Start();
  int RunWindow();
  int RunHeadless();
  void HandleEvent(const SDL_Event& e);
  void SetPaused(bool paused);
  void ApplySafeArea();
  [[nodiscard]] std::string FirstScene() const;
  [[nodiscard]] engine::Micros FrameInterval() const;
  // True once --after has passed (screenshot written when asked).
  bool AfterReached();
  // A run that ends by itself (--screenshot, --after): its exit code tells
  // whether the game could do what it was started for.
  [[nodiscard]] bool Scripted() const;
  // Notes what keeps the game from working (configuration, level, data folder);
  // in a window the player is told that progress cannot be saved.
  void CheckRunProblems();
  // Prints the problems; true when there were any.
  bool ReportRunProblems();
  void FinishIdleTest();

  AppOptions options_;
  std::unique_ptr<engine::WindowPainter> window_;
  std::unique_ptr<engine::OffscreenPainter> offscreen_;
  std::unique_ptr<engine::RenderSystem> render_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<AppServices> services_;
  bool quit_ = false;
  bool minimised_ = false;
  bool focusLost_ = false;
  bool paused_ = false;
  int exitCode_ = 0;
  std::vector<std::string> problems_;
  bool progressChecked_ = false;
  // Idle measurement.
  double idleStartCpu_ = 0.0;
  double idleStartWall_ = 0.0;
  std::int64_t idleStartFrame_ = 0;
  std::int64_t idleStartPlayed_ = 0;
  std::int64_t idleStartPartial_ = 0;
  std::int64_t idleStartPixels_ = 0;
  bool idleMeasuring_ = false;
  // Frames in a row that left the screen as it was (the loop slows down on them).
  int stillFrames_ = 0;
  // Frames in a row that changed only a small part of the screen, and when the
  // player last gave input (the loop steps at half rate after both a while).
  int ambientFrames_ = 0;
  engine::Micros lastInputMicros_ = 0;
  // --record / --replay: the session, its fresh data folder, and for a replay
  // the frame its ending was reached (the window stays a moment after it).
  std::unique_ptr<tessel_replay::Session> replay_;
  std::optional<tessel_replay::Replay> pendingReplay_;
  std::filesystem::path replayDataDir_;
  std::int64_t replayEndFrame_ = -1;
  bool replayWritten_ = false;
  bool StartReplay();
  bool StepReplay();              // false when the run should stop
  std::int64_t startMicros_ = 0;  // steady time when the app was made
  bool firstFrameReported_ = false;
  void ReportStartup();
};

}  // namespace tessel_app
