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
  world_->AddSystem(&audio_);
}

HeadlessWorld::~HeadlessWorld() {
  world_.reset();
  PreferenceStore::CloseInstance();
  ::unsetenv("TESSEL_DATA_DIR");  // the folder goes with dataDir_
}

void HeadlessWorld::RunFrames(int n) {
  for (int i = 0; i < n; ++i) world_->Step();
}

void HeadlessWorld::RunFor(double seconds) {
  const Micros end = world_->NowMicros() + SecondsToMicros(seconds);
  do {
    world_->Step();
  } while (world_->NowMicros() < end);
}

bool HeadlessWorld::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
  const Micros end = world_->NowMicros() + SecondsToMicros(maxSeconds);
  while (!condition()) {
    if (world_->NowMicros() >= end) return false;
    world_->Step();
  }
  return true;
}

}  // namespace engine::testing
