// What the level-play builders use: the core's builders and colours under one
// short name, the number form, and sounds by name. Private to game/play.
#pragma once

#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "game/core/ui_build.h"
#include "game/core/animated_button.h"
#include "game/core/number_format.h"

namespace Tessel::Game::PlayUi {

using Tessel::Core::UiBuild::kBlueEdge;
using Tessel::Core::UiBuild::kGreenEdge;
using Tessel::Core::UiBuild::kInk;
using Tessel::Core::UiBuild::kInkSoft;
using Tessel::Core::UiBuild::kOrangeEdge;
using Tessel::Core::UiBuild::kPurpleEdge;
using Tessel::Core::UiBuild::kRedEdge;
using Tessel::Core::UiBuild::AddButton;
using Tessel::Core::UiBuild::AddImage;
using Tessel::Core::UiBuild::AddLabel;
using Tessel::Core::UiBuild::AddPlateButton;
using Tessel::Core::UiBuild::AddPlateLabel;
using Tessel::Core::UiBuild::AddPulseAnimator;
using Tessel::Core::UiBuild::AddRibbonTitle;
using Tessel::Core::UiBuild::MakePopupPanel;
using Tessel::Core::UiBuild::Place;

// Plays a sound by name through SoundManager::instance (nothing without one).
void PlaySound(std::string_view soundName, bool loop = false);

using Tessel::Core::FormatN0;

}  // namespace Tessel::Game::PlayUi
