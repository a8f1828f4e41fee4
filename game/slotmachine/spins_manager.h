// SpinsManager: the in-level spin counter and the way to buy more spins. The
// balance itself is SpinsSystem (game/core/spins_system.h), on the root object.
//
// The counter follows every change of the balance: "7/10 SPINS" capped at the
// maximum (slotMachineMaxSpins), the excess as "+3 Spins", a fill bar, and the
// plain balance on the level's main interface.
//
// The shop: OnBuyButtonPressed opens the coin shop (built with the level map)
// darkened, on its spins page, through game/core's shop hooks.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace Tessel::Core {
class BaseScene;
}  // namespace Tessel::Core

namespace SlotMachine::Spins {

class SpinsSystem;

class SpinsManager : public engine::Component {
 public:
  // Configured in the scene (any may be missing; it is then not shown).
  engine::Ref<Tessel::Core::BaseScene> baseScene;
  engine::Ref<engine::Text> numSpinsText;
  engine::Ref<engine::Text> numAdditionalSpinsText;
  engine::Ref<engine::Slider> spinsSlider;
  engine::Ref<engine::Text> spinsTextFieldInMainGame;

  // Spends `spins` when the balance holds them; false (and nothing spent) otherwise.
  bool SpendSpins(int spins);
  // Opens the shop on its spins page; bound to the counter's buy button.
  void OnBuyButtonPressed();
  void UpdateUI(int currentValue);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] static SpinsSystem* System();
  void Subscribe();

  engine::Ref<SpinsSystem> subscribedTo_;
  engine::EventToken token_ = 0;
};

}  // namespace SlotMachine::Spins
