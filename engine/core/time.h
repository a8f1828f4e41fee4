// Frame time in integer microseconds, so thirty frames of 1/60 s make exactly 0.5 s,
// and the wall clock for local "now" (lives, daily bonus, prize wheel, sign-in).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

using Micros = std::int64_t;

[[nodiscard]] constexpr Micros SecondsToMicros(double s) { return Micros(s * 1e6 + (s >= 0 ? 0.5 : -0.5)); }

// Where frame times come from.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Time of the frame about to run, since the clock started. Never decreases.
  [[nodiscard]] virtual Micros NextFrameTime() = 0;
};

// Steady real time.
class RealClock final : public FrameClock {
 public:
  RealClock();
  Micros NextFrameTime() override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Time only moves when told: by a fixed frame rate (frame n at n * 1e6 / fps, so
// rounding never accumulates) or by explicit steps.
class ManualClock final : public FrameClock {
 public:
  explicit ManualClock(int framesPerSecond = 60) : fps_(framesPerSecond) {}
  Micros NextFrameTime() override;
  // The next frame comes after this step instead of one frame-rate step.
  void SetNextStep(Micros step) { pendingStep_ = step; }
  // The next frame comes `frames` frames of the rate later than it would, on
  // the same grid of frame times (the frames in between are skipped, not run).
  void SkipFrames(std::int64_t frames) { frame_ += frames > 0 ? frames : 0; }
  void SetFramesPerSecond(int fps);

 private:
  int fps_;
  std::int64_t frame_ = -1;
  Micros base_ = 0;  // time of frame 0 of the current rate
  std::int64_t baseFrame_ = 0;
  Micros now_ = 0;
  std::optional<Micros> pendingStep_;
};

// Per-frame time as the game reads it.
class Time {
 public:
  [[nodiscard]] static float DeltaTime();  // seconds since the previous frame
  [[nodiscard]] static Micros DeltaMicros();
  [[nodiscard]] static double TimeSinceStart();  // seconds at this frame
  [[nodiscard]] static Micros Now();             // microseconds at this frame
  [[nodiscard]] static std::int64_t FrameCount();
  [[nodiscard]] static float RealtimeSinceStartup();  // real seconds, for diagnostics
};

// Local wall-clock "now". Real by default; tests and the simulator set a fake one.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  [[nodiscard]] static TimePoint Now();
  static void SetFake(TimePoint t);
  static void Advance(std::chrono::system_clock::duration d);
  static void UseSystem();
  [[nodiscard]] static bool IsFake();
};

}  // namespace engine
