#include "engine/input/pointer.h"

namespace engine {

void Pointer::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  overUi_ = false;
  wheel_ = 0.0f;
  for (const Ev& e : queue_) {
    switch (e.kind) {
      case Kind::Down:
        position_ = e.p;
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
