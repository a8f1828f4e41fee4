/*
 * Hands the configured scene, duration and colour on to Transition::LoadLevel.
 */
#include "game/core/scene_transition.h"

#include "game/core/transition.h"

namespace Tessel::Core {

void SceneTransition::PerformTransition() { Transition::LoadLevel(scene, duration, color); }

}  // namespace Tessel::Core
