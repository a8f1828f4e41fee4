/*
 * Supplies frame times, either from the steady clock or computed from a frame count. Time's frame
 * getters forward to the current World, while RealtimeSinceStartup measures real time itself. The
 * wall clock is separate, with one process-wide fake setting.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

Micros RealClock::NextFrameTime() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

Micros ManualClock::NextFrameTime() {
  // Starts at -1, so the first frame is frame 0, at time 0 by default.
  ++frame_;
  if (pendingStep_) {
    now_ += *pendingStep_;
    pendingStep_.reset();
    // Later frames count from here: at 60 fps, a 5000 step after 33333 gives 38333, then 54999.
    base_ = now_;
    baseFrame_ = frame_;
    return now_;
  }
  now_ = base_ + (frame_ - baseFrame_) * 1'000'000 / fps_;
  return now_;
}

void ManualClock::SetFramesPerSecond(int fps) {
  fps_ = fps > 0 ? fps : 60;
  // Rebasing keeps past time at the old rate; only later frames use the new one.
  base_ = now_;
  baseFrame_ = frame_;
}

float Time::DeltaTime() { return float(World::Current().DeltaMicros()) / 1e6f; }
Micros Time::DeltaMicros() { return World::Current().DeltaMicros(); }
double Time::TimeSinceStart() { return double(World::Current().NowMicros()) / 1e6; }
Micros Time::Now() { return World::Current().NowMicros(); }
std::int64_t Time::FrameCount() { return World::Current().FrameCount(); }

float Time::RealtimeSinceStartup() {
  // Set on the first call, which therefore returns about zero.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

namespace {
struct WallState {
  bool fake = false;
  WallClock::TimePoint t{};
};
WallState& Wall() {
  static WallState s;
  return s;
}
}  // namespace

WallClock::TimePoint WallClock::Now() { return Wall().fake ? Wall().t : std::chrono::system_clock::now(); }
void WallClock::SetFake(TimePoint t) { Wall() = {true, t}; }
void WallClock::Advance(std::chrono::system_clock::duration d) {
  // Freezes real time first, so the step starts from the present and Now stands still afterwards.
  if (!Wall().fake) SetFake(std::chrono::system_clock::now());
  Wall().t += d;
}
void WallClock::UseSystem() { Wall().fake = false; }
bool WallClock::IsFake() { return Wall().fake; }

}  // namespace engine
