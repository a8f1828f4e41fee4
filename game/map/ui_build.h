// What the map's popup builders use: the core's builders and colours under one
// short name. Private to game/map.
#pragma once

#include "game/core/ui_build.h"
#include "game/core/animated_button.h"

namespace Tessel::Game::MapUi {

// The core's builders and colours, by their short names.
using namespace Tessel::Core::UiBuild;

}  // namespace Tessel::Game::MapUi
