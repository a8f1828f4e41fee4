/*
 * Applies fps once, in Start; later changes to the field are not forwarded.
 */
#include "game/core/set_fps.h"

#include "engine/render/screen.h"

namespace Tessel::Core {

void SetFps::Start() { engine::Screen::SetTargetFrameRate(fps); }

}  // namespace Tessel::Core
