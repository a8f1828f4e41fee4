// A short effect's own motion: it grows from startScale to endScale and fades
// out over `duration` seconds after it becomes active. Pooled effects carry it
// next to AutoKillPooled, which returns them when their time is up.
#pragma once

#include "engine/core/component.h"

namespace Tessel::Game::Common {

class BurstEffect : public engine::Component {
 public:
  float duration = 0.5f;
  float startScale = 0.6f;
  float endScale = 1.3f;
  bool fadeOut = true;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Apply();
  float elapsed_ = 0.0f;
};

}  // namespace Tessel::Game::Common
