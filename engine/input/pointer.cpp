/*
 * Folds the pointer events queued since the last frame into one frame's state, telling the
 * process-wide observer of each on the way.
 */
#include "engine/input/pointer.h"

namespace engine {
namespace {
std::function<void(Pointer::Kind, Vec2)>& Observer() {
  static std::function<void(Pointer::Kind, Vec2)> observer;
  return observer;
}
}  // namespace

void Pointer::SetObserver(std::function<void(Kind, Vec2)> observer) { Observer() = std::move(observer); }

void Pointer::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  overUi_ = false;
  wheel_ = 0.0f;
  const auto& observer = Observer();
  for (const Ev& e : queue_) {
    if (observer) observer(e.kind, e.p);
    switch (e.kind) {
      case Kind::Down:
        position_ = e.p;
        // A second Down while held is no new press; Down then Up in one frame sets both edges and
        // leaves down_ false.
        if (!down_) wentDown_ = true;
        down_ = true;
        break;
      case Kind::Move: position_ = e.p; break;
      case Kind::Up:
        position_ = e.p;
        if (down_) wentUp_ = true;
        down_ = false;
        break;
      case Kind::Wheel: wheel_ += e.p.x; break;
    }
  }
  queue_.clear();
}

}  // namespace engine
