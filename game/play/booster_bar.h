// BoosterBar: the four booster buttons at the bottom of the in-level scene, in
// the order Lollipop, Bomb, Switch, ColorBomb. Filled when a level loads and
// again when the slot machine has paid boosters.
#pragma once

#include <map>

#include "engine/core/component.h"
#include "game/board/board_links.h"
#include "game/play/buy_booster_button.h"

namespace Tessel::Game::Common {

class BoosterBar : public engine::Component, public BoosterBarLink {
 public:
  engine::Ref<BuyBoosterButton> button1;  // Lollipop
  engine::Ref<BuyBoosterButton> button2;  // Bomb
  engine::Ref<BuyBoosterButton> button3;  // Switch
  engine::Ref<BuyBoosterButton> button4;  // ColorBomb

  // Each allowed kind shows its stored count; the others are hidden.
  void SetData(const std::map<BoosterType, bool>& availableBoosters) override;
  [[nodiscard]] BuyBoosterButton* Button(BoosterType type) const;
};

// Builds the bar's four buttons on `bar` (into its children "Slot1" .. "Slot4"
// when it has them, else in a row), wires them to the board and its scene, and
// sets the board's booster bar link. Returns the bar component.
BoosterBar* BuildBoosterBar(engine::SceneObject* bar, GameBoard* board);

}  // namespace Tessel::Game::Common
