/*
 * Builds a world whose clock, random seed and data folder are under the test's control, and steps
 * it frame by frame. The world gets plain pointers to the storage and audio systems owned here, so
 * it has to go before they do.
 */
#include "engine/testing/headless_world.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/core/random.h"
#include "engine/storage/preference_store.h"

namespace engine::testing {

HeadlessWorld::HeadlessWorld(int framesPerSecond, std::uint64_t seed) {
  auto clock = std::make_unique<ManualClock>(framesPerSecond);
  clock_ = clock.get();
  world_ = std::make_unique<World>(std::move(clock));
  Random::Seed(seed);
  ::setenv("TESSEL_DATA_DIR", dataDir_.path().c_str(), 1);
  world_->AddSystem(&storage_);
  world_->AddSystem(audio_.get());
}

void HeadlessWorld::Restart(int framesPerSecond, std::uint64_t seed) {
  auto clock = std::make_unique<ManualClock>(framesPerSecond);
  clock_ = clock.get();
  world_->Restart(std::move(clock));
  // Closed before the folder is emptied, so the old run's store is not left open on files being
  // deleted.
  PreferenceStore::CloseInstance();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_.path(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
  // Nothing plays on: the mixer starts empty, as a new one does.
  world_->RemoveSystem(audio_.get());
  // Destroyed first, so the old and new mixers never exist together.
  audio_.reset();
  audio_ = std::make_unique<AudioSystem>(AudioBackendKind::Headless);
  world_->AddSystem(audio_.get());
  Random::Seed(seed);
}

HeadlessWorld::~HeadlessWorld() {
  // Reset by hand because the members declared after world_, its systems among them, would
  // otherwise be destroyed first.
  world_.reset();
  PreferenceStore::CloseInstance();
  ::unsetenv("TESSEL_DATA_DIR");  // the folder goes with dataDir_
}

void HeadlessWorld::RunFrames(int n) {
  for (int i = 0; i < n; ++i) world_->Step();
}

void HeadlessWorld::RunFor(double seconds) {
  const Micros end = world_->NowMicros() + SecondsToMicros(seconds);
  // Runs at least one frame, even for zero seconds. At 10 frames per second, 0.25 seconds takes
  // three.
  do {
    world_->Step();
  } while (world_->NowMicros() < end);
}

bool HeadlessWorld::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
  const Micros end = world_->NowMicros() + SecondsToMicros(maxSeconds);
  // Tested before the first step, so a condition that already holds runs no frame.
  while (!condition()) {
    if (world_->NowMicros() >= end) return false;
    world_->Step();
  }
  return true;
}

}  // namespace engine::testing
