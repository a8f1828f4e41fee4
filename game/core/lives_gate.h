// The one rule every way into a level keeps: no level starts without a life.
// The level map's buttons, the start popup's Play and the end popups' Replay
// all ask here first.
//
//   if (!Tessel::Core::HasLifeToPlay(*scene)) return;   // the lives popup is opening
#pragma once

#include <string>

namespace Tessel::Core {

class BaseScene;

// True with at least one life stored; otherwise opens the lives popup on
// `scene` (through the shop hooks) and answers false.
[[nodiscard]] bool HasLifeToPlay(BaseScene& scene);

// "4 lives left", "1 life left", "No lives left".
[[nodiscard]] std::string LivesLeftText(int lives);

}  // namespace Tessel::Core
