// NoMovesOrTimePopup, "Popups/NoMovesOrTimePopup": the offer of extra moves or
// seconds for coins when the limit has run out. Each time it is set up in an
// attempt the price rises by one increment; short of coins it gives way to the
// coin shop and comes back (one more occurrence) when the shop closes.
#pragma once

#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/pref_keys.h"
#include "game/core/popup.h"
#include "game/play/ui_effects.h"

namespace Tessel::Game::Scenes {
class GameScene;
}

namespace Tessel::Game::Popups {

class NoMovesOrTimePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/NoMovesOrTimePopup";
  static constexpr std::string_view kBuyCoinsPopup = "Popups/BuyCoinsPopup";
  static constexpr std::string_view kNumOutOfMovesAndTime = Common::PrefKeys::kNumOutOfMovesAndTime;

  // Configured.
  engine::Ref<engine::Text> numCoinsText;
  engine::ObjectHandle movesGroup;
  engine::ObjectHandle timeGroup;
  engine::Ref<engine::Text> title1Text;
  engine::Ref<engine::Text> title2Text;
  engine::Ref<engine::Text> numExtraMovesText;
  engine::Ref<engine::Text> numExtraTimeText;
  engine::Ref<engine::Text> costText;
  engine::Ref<UI::UiCoinBurst> coinParticles;
  engine::ObjectHandle girl;
  engine::ObjectHandle boy;

  // Run-time state.
  engine::Ref<Scenes::GameScene> gameScene;

  // Counts one more offer and shows it for the scene's level.
  void SetGameScene(Scenes::GameScene* scene);
  void OnPlayButtonPressed();
  void OnExitButtonPressed();

  // The prices for the n-th offer of an attempt (n from 1).
  [[nodiscard]] static int ExtraMovesCost(int n);
  [[nodiscard]] static int ExtraTimeCost(int n);
  // The price of this offer.
  [[nodiscard]] int Cost() const;

 protected:
  void Start() override;

 private:
  bool timed_ = false;
};

void RegisterNoMovesOrTimePopupTemplate();

}  // namespace Tessel::Game::Popups
