// SceneTransition: put on a button whose click changes the scene with a fade;
// the button's click calls PerformTransition.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Tessel::Core {

class SceneTransition : public engine::Component {
 public:
  // Configured per button.
  std::string scene = "<Insert scene name>";
  float duration = 1.0f;
  engine::Color color = engine::Color::Black();

  void PerformTransition();
};

}  // namespace Tessel::Core
