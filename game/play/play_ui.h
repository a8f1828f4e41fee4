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

// The core's builders and colours, by their short names.
using namespace Tessel::Core::UiBuild;

// Plays a sound by name through SoundManager::instance (nothing without one).
void PlaySound(std::string_view soundName, bool loop = false);

using Tessel::Core::FormatN0;

}  // namespace Tessel::Game::PlayUi
