// The popups the board opens (regeneration, leftover-move award, booster shop)
// and what their builders use: the core's builders and colours, and the panel.
#pragma once

#include <string>

#include "game/core/ui_build.h"

namespace Tessel::Game::Popups {

// Registers "Popups/RegenLevelPopup", "Popups/SpecialCandiesAwardPopup" and
// "Popups/BuyBoostersPopup"; templates already registered are kept.
void RegisterBoardPopupTemplates();

namespace BoardUi {

// The core's builders and colours, by their short names.
using namespace Tessel::Core::UiBuild;
// The panel every board popup stands on: cream body, ribbon with the title,
// the usual pop in and shrink away.
engine::SceneObject* PopupPanel(engine::SceneObject* parent, std::string name, std::string title, engine::Vec2 size);

}  // namespace BoardUi
}  // namespace Tessel::Game::Popups
