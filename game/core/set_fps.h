// SetFps: sets the engine's target frame rate when it first becomes active.
#pragma once

#include "engine/core/component.h"

namespace Tessel::Core {

class SetFps : public engine::Component {
 public:
  int fps = 60;

 protected:
  void Start() override;
};

}  // namespace Tessel::Core
