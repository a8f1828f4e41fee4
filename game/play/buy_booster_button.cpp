/*
 * Decides what a press on a booster button does and keeps its count display current. A press reads
 * the stored count: with some owned it asks the scene for booster mode, with none it opens the
 * shop popup and hands itself over through SetBooster. After a sale the popup calls UpdateAmount,
 * which uses currentAmount only to tell a first fill from a later change.
 */
#include "game/play/buy_booster_button.h"

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/storage/prefs.h"
#include "game/play/board_popups.h"
#include "game/play/buy_boosters_popup.h"
#include "game/board/game_board.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Common {

int BuyBoosterButton::StoredCount(BoosterType type) { return engine::Prefs::GetInt(PrefKeys::NumBoosters(type)); }

// Returns a reference into this button or into the board, so use it at once and do not keep it.
const Link<GameSceneLink>& BuyBoosterButton::SceneLink() const {
  // A bar built before the board was wired follows the board's link.
  if (!gameScene) {
    if (const GameBoard* board = gameBoard.Get()) return board->gameScene;
  }
  return gameScene;
}

// The popup stack is expected on the same object as the linked scene component; otherwise the
// result is null and an empty button's press does nothing.
Core::BaseScene* BuyBoosterButton::Scene() const {
  engine::Component* link = SceneLink().Component();
  return link != nullptr ? link->Object().GetComponent<Core::BaseScene>() : nullptr;
}

void BuyBoosterButton::OnButtonPressed() {
  GameBoard* board = gameBoard.Get();
  if (board != nullptr && board->CurrentlyAwarding()) return;
  if (StoredCount(boosterType) != 0) {
    if (board != nullptr) {
      if (SlotMachineLink* slot = board->slotMachineManager.Get()) slot->Show(false);
    }
    if (GameSceneLink* scene = SceneLink().Get()) scene->EnableBoosterMode(this, boosterType);
    return;
  }
  Core::BaseScene* scene = Scene();
  if (scene == nullptr) return;
  // The template must be known before the popup is opened; repeating the call is harmless because
  // registered templates are kept.
  Popups::RegisterBoardPopupTemplates();
  engine::Ref<BuyBoosterButton> self(this);
  scene->OpenPopup<Popups::BuyBoostersPopup>(std::string(Popups::BuyBoostersPopup::kTemplate),
                                             [self](Popups::BuyBoostersPopup* popup) {
                                               if (BuyBoosterButton* button = self.Get()) popup->SetBooster(button);
                                             });
}

void BuyBoosterButton::UpdateAmount(int amount) {
  engine::SceneObject* amountObject = amountGroup.Get();
  engine::SceneObject* moreObject = moreGroup.Get();
  if (amount != 0) {
    if (amountObject != nullptr) amountObject->SetActive(true);
    if (moreObject != nullptr) moreObject->SetActive(false);
    if (currentAmount.has_value()) {
      // A change the player should notice: the count swaps at the peak of a pulse.
      engine::SceneObject* self = &CachedTransform();
      // Read only when no tween runs, and before the kill below. At a rest scale of 1, a new pulse
      // at the old one's peak would otherwise take 1.3 as rest and swell to 1.69.
      if (!engine::Tweens::IsTweening(self)) restScale_ = self->LocalScale();
      const engine::Vec2 rest = restScale_;
      const engine::ObjectHandle handle = self->Handle();
      engine::Ref<BuyBoosterButton> button(this);
      engine::Tweens::KillTarget(self);
      // This runs 0.2 seconds later, when the button may be gone, so it captures checked
      // references and plain values. The way back takes another 0.2 seconds.
      engine::Tweens::Scale(self, rest * kPulseScale, kPulseTime).OnComplete([button, handle, rest, amount] {
        if (BuyBoosterButton* b = button.Get()) {
          if (engine::Text* text = b->amountText.Get()) text->text = std::to_string(amount);
        }
        if (engine::SceneObject* o = handle.Get()) engine::Tweens::Scale(o, rest, kPulseTime);
      });
    } else if (engine::Text* text = amountText.Get()) {
      text->text = std::to_string(amount);
    }
  } else {
    if (amountObject != nullptr) amountObject->SetActive(false);
    if (moreObject != nullptr) moreObject->SetActive(true);
  }
  // Recorded at zero too, so going from 0 to 3 after a purchase pulses, while the first fill sets
  // the text directly.
  currentAmount = amount;
}

}  // namespace Tessel::Game::Common
