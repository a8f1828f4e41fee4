// The level map's balance bars. BuyLivesBar shows the lives, the time to the
// next one ("mm:ss", or "Full") and a plus button that opens the lives popup
// while a life is missing. BuyCoinsBar shows the coins ("n0": thousands grouped)
// and opens the coin shop.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/base_scene.h"
#include "game/core/lives_system.h"

namespace Tessel::Game::UI {

class BuyLivesBar : public engine::Component {
 public:
  engine::Ref<Tessel::Core::BaseScene> levelScene;
  std::string enabledLifeSprite = "art/ui/heart.svg";
  std::string disabledLifeSprite = "art/ui/heart_empty.svg";
  engine::Ref<engine::Image> lifeImage;
  engine::Ref<engine::Text> numLivesText;
  engine::Ref<engine::Text> timeToNextLifeText;
  engine::Ref<engine::Image> buttonImage;
  std::string enabledButtonSprite = "art/map/bar_plus.svg";
  std::string disabledButtonSprite = "art/map/bar_plus_off.svg";

  void OnBuyButtonPressed();
  void OnLivesCountdownUpdated(std::chrono::seconds timeSpan, int lives);
  void OnLivesCountdownFinished(int lives);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowLives(int lives);
  engine::Ref<Common::LivesSystem> livesSystem_;
  Common::LivesSystem::Subscription subscription_;
};

class BuyCoinsBar : public engine::Component {
 public:
  engine::Ref<Tessel::Core::BaseScene> levelScene;
  engine::Ref<engine::Text> numCoinsText;

  void OnBuyButtonPressed();
  void OnCoinsChanged(int numCoins);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::EventToken token_ = 0;
  bool subscribed_ = false;
};

}  // namespace Tessel::Game::UI
