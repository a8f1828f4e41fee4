/*
 * Keeps the map's lives and coins displays in step with their systems. At Start each bar draws the
 * current balance and subscribes to its system through PuzzleMatchManager::instance; the callbacks
 * redraw it from then on, and OnDestroy ends the subscription. With no manager or system the bar
 * keeps its first balance and gets no updates.
 */
#include "game/map/buy_bars.h"

#include "engine/core/object.h"
#include "game/core/coins_system.h"
#include "game/core/number_format.h"
#include "game/core/puzzle_match_manager.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/shop_openers.h"
#include "game/services/firebase_analytics_handler.h"

namespace Tessel::Game::UI {

using Common::PuzzleMatchManager;

void BuyLivesBar::Start() {
  const int lives = Common::LivesSystem::CurrentLives();
  if (engine::Text* t = numLivesText.Get()) t->text = std::to_string(lives);
  if (engine::Image* b = buttonImage.Get()) {
    b->sprite = lives == PuzzleMatchManager::Config().maxLives ? disabledButtonSprite : enabledButtonSprite;
  }
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr || root->livesSystem == nullptr) return;
  livesSystem_ = root->livesSystem;
  // The callbacks capture a Ref instead of `this`, so one that arrives after the bar is gone finds
  // null and does nothing.
  engine::Ref<BuyLivesBar> self = this;
  subscription_ = root->livesSystem->Subscribe(
      [self](std::chrono::seconds t, int l) {
        if (BuyLivesBar* b = self.Get()) b->OnLivesCountdownUpdated(t, l);
      },
      [self](int l) {
        if (BuyLivesBar* b = self.Get()) b->OnLivesCountdownFinished(l);
      });
}

void BuyLivesBar::OnDestroy() {
  // The Ref is empty if Start returned early, and null if the system went first; either way there
  // is nothing to unsubscribe from.
  if (Common::LivesSystem* lives = livesSystem_.Get()) lives->Unsubscribe(subscription_);
  subscription_ = {};
}

void BuyLivesBar::ShowLives(int lives) {
  if (engine::Text* t = numLivesText.Get()) t->text = std::to_string(lives);
  if (engine::Image* i = lifeImage.Get()) i->sprite = lives == 0 ? disabledLifeSprite : enabledLifeSprite;
}

void BuyLivesBar::OnLivesCountdownUpdated(std::chrono::seconds timeSpan, int lives) {
  if (engine::Text* t = timeToNextLifeText.Get()) t->text = Popups::BuyLivesPopup::FormatTimeToNextLife(timeSpan);
  ShowLives(lives);
  if (engine::Image* b = buttonImage.Get()) {
    b->sprite = lives == PuzzleMatchManager::Config().maxLives ? disabledButtonSprite : enabledButtonSprite;
  }
}

void BuyLivesBar::OnLivesCountdownFinished(int lives) {
  if (engine::Text* t = timeToNextLifeText.Get()) t->text = "Full";
  ShowLives(lives);
  // The end of the countdown means the lives are full, so the plus goes off without comparing
  // against maxLives.
  if (engine::Image* b = buttonImage.Get()) b->sprite = disabledButtonSprite;
}

void BuyLivesBar::OnBuyButtonPressed() {
  // The "off" look is only a sprite and the plate still takes clicks, so this check is what keeps
  // the popup shut at full lives: with a maximum of 5, a count of 5 returns and 4 opens it.
  if (Common::LivesSystem::CurrentLives() >= PuzzleMatchManager::Config().maxLives) return;
  if (Tessel::Core::BaseScene* scene = levelScene.Get()) Popups::OpenLivesPopup(*scene);
}

void BuyCoinsBar::Start() {
  OnCoinsChanged(Common::CoinsSystem::CurrentCoins());
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr || root->coinsSystem == nullptr) return;
  engine::Ref<BuyCoinsBar> self = this;
  token_ = root->coinsSystem->Subscribe([self](int coins) {
    if (BuyCoinsBar* b = self.Get()) b->OnCoinsChanged(coins);
  });
  subscribed_ = true;
}

void BuyCoinsBar::OnDestroy() {
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  // The system is reached through the manager again, which may already be gone at teardown.
  // subscribed_ tells whether token_ was ever handed out, so no value of the token has to mean
  // "none".
  if (subscribed_ && root != nullptr && root->coinsSystem != nullptr) root->coinsSystem->Unsubscribe(token_);
  subscribed_ = false;
}

void BuyCoinsBar::OnCoinsChanged(int numCoins) {
  if (engine::Text* t = numCoinsText.Get()) t->text = Tessel::Core::FormatN0(numCoins);
}

void BuyCoinsBar::OnBuyButtonPressed() {
  // Reported for each press, before it is known whether a scene is there to show the shop.
  Quillmoor::FirebaseAnalyticsHandler::OpenShop();
  if (Tessel::Core::BaseScene* scene = levelScene.Get()) Popups::OpenCoinShop(*scene);
}

}  // namespace Tessel::Game::UI
