// RectMask: children are drawn and hit only inside this object's rectangle (its
// screen bounds). A scroll view's viewport carries one.
#pragma once

#include "engine/core/component.h"

namespace engine {

class RectMask : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
