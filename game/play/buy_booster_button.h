// BuyBoosterButton: one booster kind's button in the booster bar. With boosters
// owned it shows their count and starts booster mode; with none it invites a
// purchase and opens the booster shop.
//
// Lifetime: lives with the in-level scene; it reaches the scene and the board
// through checked references, so either going first leaves it inert.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/board/board_links.h"
#include "game/common/enums.h"

namespace Tessel::Core {
class BaseScene;
}  // namespace Tessel::Core

namespace Tessel::Game::Common {

class GameBoard;

class BuyBoosterButton : public engine::Component, public BoosterButtonLink {
 public:
  static constexpr float kPulseScale = 1.3f;
  static constexpr float kPulseTime = 0.2f;

  // Configured.
  BoosterType boosterType = BoosterType::Lollipop;
  Link<GameSceneLink> gameScene;
  engine::Ref<GameBoard> gameBoard;  // the award check and the slot machine
  engine::ObjectHandle amountGroup;  // shown while some are owned
  engine::ObjectHandle moreGroup;    // shown at 0, inviting a purchase
  engine::Ref<engine::Text> amountText;

  // State: none until the first update.
  std::optional<int> currentAmount;

  [[nodiscard]] engine::SceneObject& CachedTransform() { return Object(); }

  // Ignored during the leftover-move award.
  void OnButtonPressed();
  void UpdateAmount(int amount) override;
  [[nodiscard]] BoosterType Type() const override { return boosterType; }
  // The scene controller with the popup stack, or nullptr.
  [[nodiscard]] Core::BaseScene* Scene() const;
  [[nodiscard]] static int StoredCount(BoosterType type);
  // `gameScene`, or the board's when that is empty.
  [[nodiscard]] const Link<GameSceneLink>& SceneLink() const;

 private:
  // The scale between pulses, so a pulse on a pulse does not grow the button.
  engine::Vec2 restScale_{1.0f, 1.0f};
};

}  // namespace Tessel::Game::Common
