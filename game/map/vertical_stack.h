// VerticalStack: lays its active children out top to bottom, centred across,
// `spacing` apart, from `paddingTop` below its own top edge. The shop's row
// parents carry one, so rows parented there "keeping local layout" line up.
#pragma once

#include "engine/core/component.h"

namespace Tessel::Game::UI {

class VerticalStack : public engine::Component {
 public:
  float spacing = 16.0f;
  float paddingTop = 0.0f;

  // Places the children now (the frame does it in LateUpdate).
  void Arrange();

 protected:
  void Start() override { Arrange(); }
  void LateUpdate() override { Arrange(); }
};

}  // namespace Tessel::Game::UI
