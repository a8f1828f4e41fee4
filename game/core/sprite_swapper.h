// SpriteSwapper: switches an image between two sprites; the settings buttons
// show the sound and music state with it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace Tessel::Core {

class SpriteSwapper : public engine::Component {
 public:
  // Configured art paths.
  std::string enabledSprite;
  std::string disabledSprite;
  // Looked up on the same object when the component is created.
  engine::Ref<engine::Image> image;

  // The other sprite: disabled when the enabled one shows, else enabled.
  void SwapSprite();
  void SetEnabled(bool enabled);

 protected:
  void Awake() override;
};

}  // namespace Tessel::Core
