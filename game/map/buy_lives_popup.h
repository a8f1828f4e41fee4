// BuyLivesPopup: the lives popup, "Popups/BuyLivesPopup". Hearts for the lives
// owned (at most five drawn), the time to the next life ("mm:ss", or "Full"),
// and a button that refills every life for livesRefillCost coins. Short of
// coins, it gives way to the coin shop and opens again when the shop closes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/animated_button.h"
#include "game/core/lives_system.h"
#include "game/core/popup.h"
#include "game/map/ui_burst.h"

namespace Tessel::Game::Popups {

class BuyLivesPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/BuyLivesPopup";
  // Hearts drawn at most, whatever maxLives is.
  static constexpr int kMaxHearts = 5;

  // Configured.
  std::string lifeSprite = "art/ui/heart.svg";
  std::vector<engine::Ref<engine::Image>> lifeImages;
  engine::Ref<engine::Text> refillCostText;
  engine::Ref<engine::Text> timeToNextLifeText;
  // The words over it: "Next life in" 12:34, or "Your lives are" Full.
  engine::Ref<engine::Text> nextLifeLabel;
  engine::Ref<UI::UiBurst> lifeParticles;
  engine::Ref<Tessel::Core::AnimatedButton> refillButton;
  engine::Ref<engine::Image> refillButtonImage;
  std::string refillButtonDisabledSprite = "art/ui/button_blue.svg";

  void OnRefillButtonPressed();
  void OnCloseButtonPressed();
  void OnLivesCountdownUpdated(std::chrono::seconds timeSpan, int lives);
  void OnLivesCountdownFinished(int lives);
  void UpdateLifeSprites(int lives);
  void DisableRefillButton();

  // "{0:D2}:{1:D2}": the minutes and seconds parts; hours are not shown.
  [[nodiscard]] static std::string FormatTimeToNextLife(std::chrono::seconds timeSpan);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowFull(bool full);

 private:
  engine::Ref<Common::LivesSystem> livesSystem_;
  Common::LivesSystem::Subscription subscription_;
};

// Registers kTemplate.
void RegisterBuyLivesPopupTemplate();

}  // namespace Tessel::Game::Popups
