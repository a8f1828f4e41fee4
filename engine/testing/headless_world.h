// A headless world for tests: manual clock at 60 frames per second, a seeded
// global generator, a fresh temporary data folder (the preference store opens
// there and is flushed every frame), a scripted pointer, and a headless mixer that
// records what was played (engine::Audio::Headless()).
#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/storage/storage_system.h"
#include "engine/testing/temp_folder.h"

namespace engine::testing {

class HeadlessWorld {
 public:
  explicit HeadlessWorld(int framesPerSecond = 60, std::uint64_t seed = 1234);
  ~HeadlessWorld();
  HeadlessWorld(const HeadlessWorld&) = delete;
  HeadlessWorld& operator=(const HeadlessWorld&) = delete;

  [[nodiscard]] World& world() { return *world_; }
  [[nodiscard]] ManualClock& clock() { return *clock_; }
  [[nodiscard]] const std::filesystem::path& dataDir() const { return dataDir_.path(); }

  // Starts a new run in this world, as a new HeadlessWorld(framesPerSecond,
  // seed) would begin, keeping only the parked trees (World::Restart): a new
  // clock, the generator seeded, the preference store closed, the data folder
  // emptied, the headless mixer opened again.
  void Restart(int framesPerSecond, std::uint64_t seed);

  void RunFrames(int n);
  // Runs whole frames until at least `seconds` of frame time have passed.
  void RunFor(double seconds);
  // Runs frames until the condition holds or `maxSeconds` pass; true if it held.
  bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 10.0);

  // Scripted pointer, in screen pixels; each takes effect on the next frame.
  void PointerDown(Vec2 screen) { world_->Input().FeedDown(screen); }
  void PointerMove(Vec2 screen) { world_->Input().FeedMove(screen); }
  void PointerUp(Vec2 screen) { world_->Input().FeedUp(screen); }

 private:
  ManualClock* clock_;
  std::unique_ptr<World> world_;
  StorageSystem storage_;
  std::unique_ptr<AudioSystem> audio_ = std::make_unique<AudioSystem>(AudioBackendKind::Headless);
  TempFolder dataDir_{"tessel-test"};
};

}  // namespace engine::testing
