/*
 * Shows the spin balance held by the root object's SpinsSystem in the counter's widgets and
 * refuses spending beyond it. Subscribe is tried in Awake and again in Start, because the system
 * may not exist yet at the first try; from then on balance changes arrive in UpdateUI until
 * OnDestroy unsubscribes. SpendSpins does not touch the widgets: it changes the system's balance,
 * and the display follows from the system's event.
 */
#include "game/slotmachine/spins_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/base_scene.h"
#include "game/core/shop_hooks.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/core/number_format.h"

namespace SlotMachine::Spins {

using Tessel::Game::Common::PuzzleMatchManager;

SpinsSystem* SpinsManager::System() {
  return PuzzleMatchManager::instance != nullptr ? PuzzleMatchManager::instance->spinsSystem : nullptr;
}

void SpinsManager::Awake() { Subscribe(); }

void SpinsManager::Subscribe() {
  if (subscribedTo_) return;
  SpinsSystem* system = System();
  if (system == nullptr) return;
  engine::Ref<SpinsManager> self(this);
  token_ = system->Subscribe([self](int spins) {
    if (SpinsManager* manager = self.Get()) manager->UpdateUI(spins);
  });
  subscribedTo_ = system;
}

void SpinsManager::Start() {
  // The root object may have come up after this component was created.
  Subscribe();
  if (engine::Slider* slider = spinsSlider.Get()) {
    // Set before the UpdateUI call below, which writes the first balance into the slider.
    slider->maxValue = static_cast<float>(PuzzleMatchManager::Config().slotMachineMaxSpins);
  }
  SpinsSystem* system = System();
  UpdateUI(system != nullptr ? system->CurrentSpins() : 0);
}

void SpinsManager::OnDestroy() {
  // Uses the system the token came from, as System() may give null or another one by now.
  if (SpinsSystem* system = subscribedTo_.Get()) system->Unsubscribe(token_);
  subscribedTo_ = nullptr;
  token_ = 0;
}

bool SpinsManager::SpendSpins(int spins) {
  SpinsSystem* system = System();
  if (system == nullptr) {
    engine::LogError("SpinsManager: no spins system; nothing spent");
    return false;
  }
  // The whole balance may be spent: with 3 spins left, 3 passes and leaves 0, while 4 is refused.
  if (system->CurrentSpins() - spins < 0) return false;
  system->SpendSpins(spins);
  return true;
}

void SpinsManager::OnBuyButtonPressed() {
  Tessel::Core::BaseScene* scene = baseScene.Get();
  if (scene == nullptr) {
    engine::LogError("SpinsManager: no scene to open the shop in");
    return;
  }
  Tessel::Core::OpenSpinsShop(*scene);
}

void SpinsManager::UpdateUI(int currentValue) {
  currentValue = std::max(currentValue, 0);  // a balance is never shown below 0
  const int max = PuzzleMatchManager::Config().slotMachineMaxSpins;
  if (engine::Text* text = numSpinsText.Get()) {
    text->text = std::to_string(std::min(currentValue, max)) + "/" + std::to_string(max) + " SPINS";
  }
  if (engine::Text* text = numAdditionalSpinsText.Get()) {
    // With a maximum of 10 and a balance of 13 the counter reads 10/10 SPINS and this +3 Spins; at
    // 10 or less it is blank.
    text->text = currentValue > max ? "+" + std::to_string(currentValue - max) + " Spins" : "";
  }
  if (engine::Slider* slider = spinsSlider.Get()) slider->SetValue(static_cast<float>(currentValue));
  if (engine::Text* text = spinsTextFieldInMainGame.Get()) text->text = Tessel::Core::FormatN0(currentValue);
}

}  // namespace SlotMachine::Spins
