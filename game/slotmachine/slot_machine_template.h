// The slot machine's template, registered with engine::Templates under
// kSlotMachineTemplate and instantiated by the in-level scene under its canvas:
//
//   SceneObject* slot = engine::Templates::Instantiate(kSlotMachineTemplate, &canvas->Object());
//   auto* manager = slot->GetComponent<SlotMachine::SlotMachineManager>();
//   manager->tilePool = ...; manager->fxPool = ...; manager->playfield = ...;
//   manager->playfieldYPositions = ...; manager->gameScene = gameScene; manager->analytics = ...;
//   manager->spinsManager->baseScene = gameScene;
//   manager->spinsManager->spinsTextFieldInMainGame = ...;
//   board->slotMachineManager = manager;
//
// What it builds: the manager's rectangle (fitted between the level's bars when
// it first becomes active) holding the open button and the panel. The panel:
// a marquee, the coin counter, the spin counter with its fill bar and buy
// button, the machine frame with four see-through reel windows and the win-line
// markers, the spin button, the close button hanging below it, and the coin
// shower. The four reels are world objects placed under the windows every
// frame (reel_window.h), each with its mask, backdrop and spinning sound.
#pragma once

#include <string_view>

#include "engine/anim/animator.h"

namespace SlotMachine {

inline constexpr std::string_view kSlotMachineTemplate = "SlotMachine/SlotMachine";

// What reel tiles the reel equips do on "Pressed", "Unpressed",
// "SuggestedMatch", "Reset" and "Kill".
[[nodiscard]] const engine::AnimatorControllerRef& SlotTileController();

// Registers kSlotMachineTemplate. Idempotent; call once at start-up.
void RegisterSlotMachineTemplates();

}  // namespace SlotMachine
