// The primary pointer (mouse or first touch) as the game reads it each frame.
// The platform or a test script feeds events between frames; BeginFrame folds
// them into this frame's state, so a press and release within one frame are
// both seen.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Pointer {
 public:
  // --- read by the game (screen pixels, origin top left, y down) -----------------
  [[nodiscard]] bool WentDown() const { return wentDown_; }
  [[nodiscard]] bool WentUp() const { return wentUp_; }
  [[nodiscard]] bool IsDown() const { return down_; }
  [[nodiscard]] Vec2 Position() const { return position_; }
  [[nodiscard]] float WheelDelta() const { return wheel_; }
  // True when the UI took this frame's pointer; the board and anything under the
  // UI must ignore it then.
  [[nodiscard]] bool OverUi() const { return overUi_; }
  void SetOverUi(bool over) { overUi_ = over; }

  // --- fed by the platform or a script ----------------------------------------------
  void FeedDown(Vec2 p) { queue_.push_back({Kind::Down, p}); }
  void FeedMove(Vec2 p) { queue_.push_back({Kind::Move, p}); }
  void FeedUp(Vec2 p) { queue_.push_back({Kind::Up, p}); }
  void FeedWheel(float delta) { queue_.push_back({Kind::Wheel, {delta, 0}}); }

  void BeginFrame();

  enum class Kind { Down, Move, Up, Wheel };
  // Told of every event as a frame takes it in, whoever fed it: replays record
  // through it. One for the process; empty to stop.
  static void SetObserver(std::function<void(Kind, Vec2)> observer);

 private:
  struct Ev {
    Kind kind;
    Vec2 p;
  };
  std::vector<Ev> queue_;
  Vec2 position_{};
  float wheel_ = 0.0f;
  bool down_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  bool overUi_ = false;
};

}  // namespace engine
