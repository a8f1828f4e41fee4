// What every game scene's builder makes first: the loader (which makes the
// root object when none exists yet), the sound and music players, and the
// main camera.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace Tessel::Core {

// The main camera clears to `background`.
engine::Camera* BuildSceneBasics(engine::World& world, engine::Color background);

}  // namespace Tessel::Core
