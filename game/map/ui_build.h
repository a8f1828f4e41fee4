// What the map's popup builders use: the core's builders and colours under one
// short name. Private to game/map.
#pragma once

#include "game/core/ui_build.h"
#include "game/core/animated_button.h"

namespace Tessel::Game::MapUi {

using Tessel::Core::UiBuild::kGreenEdge;
using Tessel::Core::UiBuild::kInk;
using Tessel::Core::UiBuild::kInkSoft;
using Tessel::Core::UiBuild::kOrangeEdge;
using Tessel::Core::UiBuild::kPurpleEdge;
using Tessel::Core::UiBuild::kRedEdge;
using Tessel::Core::UiBuild::AddButton;
using Tessel::Core::UiBuild::AddImage;
using Tessel::Core::UiBuild::AddLabel;
using Tessel::Core::UiBuild::AddPlateLabel;
using Tessel::Core::UiBuild::Place;

}  // namespace Tessel::Game::MapUi
