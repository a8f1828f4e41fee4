/*
 * Sells a pack of one booster kind for coins. SetBooster ties the popup to a bar button and shows
 * that kind's configured pack; the buy press takes the kind from the same button again. It closes
 * the popup first, then checks scene, configuration and balance before it spends coins, stores the
 * new count and updates the button. When coins are short it opens the coin shop with a callback
 * that brings this popup back for the same button.
 */
#include "game/play/buy_boosters_popup.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/board/board_feedback.h"
#include "game/play/board_popups.h"
#include "game/core/animated_button.h"
#include "game/core/base_scene.h"
#include "game/core/coins_system.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/shop_hooks.h"
#include "game/services/firebase_analytics_handler.h"

namespace Tessel::Game::Popups {

using Common::BoosterType;
using Common::BuyBoosterButton;

std::string_view BuyBoostersPopup::BoosterName(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop: return "Lollipop";
    case BoosterType::Bomb: return "Bomb";
    case BoosterType::Switch: return "Switch";
    case BoosterType::ColorBomb: return "Color bomb";
  }
  return "";
}

std::string_view BuyBoostersPopup::BoosterDescription(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop: return "Destroy one candy of your choice on the board.";
    case BoosterType::Bomb: return "Destroy all the adjacent candies.";
    case BoosterType::Switch: return "Switch two candies.";
    case BoosterType::ColorBomb: return "Destroy all the candies of the same random color.";
  }
  return "";
}

void BuyBoostersPopup::Start() {
  Popup::Start();
  // Read once, since a buy press closes the popup before any coins are spent.
  if (engine::Text* coins = numCoinsText.Get()) coins->text = std::to_string(Common::CoinsSystem::CurrentCoins());
}

void BuyBoostersPopup::SetBooster(BuyBoosterButton* button) {
  // Stored before the null test, so passing null clears an earlier button and the buy press then
  // does nothing.
  buyButton = button;
  if (button == nullptr) return;
  const BoosterType type = button->boosterType;
  if (engine::Image* image = boosterImage.Get()) {
    switch (type) {
      case BoosterType::Lollipop: image->sprite = lollipopSprite; break;
      case BoosterType::Bomb: image->sprite = bombSprite; break;
      case BoosterType::Switch: image->sprite = switchSprite; break;
      case BoosterType::ColorBomb: image->sprite = colorBombSprite; break;
    }
  }
  if (engine::Text* name = boosterNameText.Get()) name->text = std::string(BoosterName(type));
  if (engine::Text* text = boosterDescriptionText.Get()) text->text = std::string(BoosterDescription(type));
  const Common::GameConfiguration& config = Common::PuzzleMatchManager::Config();
  const auto amount = config.ingameBoosterAmount.find(type);
  const auto cost = config.ingameBoosterCost.find(type);
  if (engine::Text* t = boosterAmountText.Get()) {
    // A kind without a configured pack size shows 0, and the buy press refuses it with an error.
    t->text = std::to_string(amount != config.ingameBoosterAmount.end() ? amount->second : 0);
  }
  if (engine::Text* t = boosterCostText.Get()) {
    t->text = std::to_string(cost != config.ingameBoosterCost.end() ? cost->second : 0);
  }
}

void BuyBoostersPopup::OnBuyButtonPressed() {
  BuyBoosterButton* button = buyButton.Get();
  // The closing test keeps a quick second press from paying twice, because Close comes before the
  // payment.
  if (button == nullptr || IsClosing()) return;
  const BoosterType type = button->boosterType;
  const std::string key = Common::PrefKeys::NumBoosters(type);
  const int owned = engine::Prefs::GetInt(key);
  // Taken before Close, so the later steps do not depend on what closing does to the popup's link.
  Tessel::Core::BaseScene* scene = parentScene.Get();
  Close();
  // Only the in-level scene sells boosters.
  if (scene == nullptr || scene != button->Scene()) return;

  const Common::GameConfiguration& config = Common::PuzzleMatchManager::Config();
  const auto costIt = config.ingameBoosterCost.find(type);
  const auto amountIt = config.ingameBoosterAmount.find(type);
  // Both entries are needed before anything changes, so a half-configured booster never costs
  // coins.
  if (costIt == config.ingameBoosterCost.end() || amountIt == config.ingameBoosterAmount.end()) {
    engine::LogError("BuyBoostersPopup: no price or pack size configured for booster " +
                     std::to_string(static_cast<int>(type)));
    return;
  }
  const int cost = costIt->second;
  // A balance equal to the cost is enough: 100 coins pay for a pack that costs 100.
  if (cost > Common::CoinsSystem::CurrentCoins()) {
    Common::PlayBoardSound("Button");
    // The button may disappear while the coin shop is open, so both callbacks test this reference
    // again before they use it.
    engine::Ref<BuyBoosterButton> again(button);
    Tessel::Core::OpenCoinShop(*scene, [again](Tessel::Core::BaseScene& s) {
      BuyBoosterButton* b = again.Get();
      if (b == nullptr) return;
      RegisterBoardPopupTemplates();
      s.OpenPopup<BuyBoostersPopup>(std::string(kTemplate), [again](BuyBoostersPopup* p) {
        if (BuyBoosterButton* bb = again.Get()) p->SetBooster(bb);
      });
    });
    return;
  }
  // Tested before the booster count is touched, so no boosters are given out when there is no
  // balance to charge.
  Common::PuzzleMatchManager* root = Common::PuzzleMatchManager::instance;
  if (root == nullptr || root->coinsSystem == nullptr) {
    engine::LogError("BuyBoostersPopup: no coin balance to pay with");
    return;
  }
  root->coinsSystem->SpendCoins(cost);
  if (engine::Animator* particles = coinParticles.Get()) particles->SetTrigger("Play");
  Common::PlayBoardSound("CoinsPopButton");
  // The pack is added to the count read at the top of the method: 2 owned and a pack of 3 make 5.
  // The same total goes to the preferences and to the button, so display and storage agree.
  const int now = owned + amountIt->second;
  engine::Prefs::SetInt(key, now);
  Quillmoor::FirebaseAnalyticsHandler::BuyBooster(type);
  button->UpdateAmount(now);
}

// --- template ------------------------------------------------------------------------

namespace {

using namespace BoardUi;

engine::SceneObject* BuildPopup(engine::SceneObject* parent) {
  const engine::Vec2 size{900.0f, 1100.0f};
  engine::SceneObject* root = PopupPanel(parent, "BuyBoostersPopup", "Boosters", size);
  // Added before the children because the picture below takes its first sprite from this
  // component, and the text references are stored in it.
  auto* popup = root->AddComponent<BuyBoostersPopup>();
  engine::Ref<BuyBoostersPopup> self(popup);
  // Half the panel's height, 550, taken as its top edge; the coin plate at top - 190 therefore
  // lies at 360.
  const float top = size.y * 0.5f;

  Tessel::Core::AnimatedButton* close = AddCloseButton(root, size);
  close->onClick.Subscribe([self] {
    if (BuyBoostersPopup* p = self.Get()) p->OnCloseButtonPressed();
  });

  // Coins owned, top left under the ribbon.
  engine::Image* coinsPlate = AddImage(root, "Coins", "art/ui/goal_bg.svg", {-250, top - 190}, {280, 90});
  AddImage(&coinsPlate->Object(), "Coin", "art/ui/coin.svg", {-95, 0}, {70, 70});
  engine::Text* coins = AddLabel(&coinsPlate->Object(), "NumCoins", "0", {30, 0}, {180, 80}, 48, kInk);
  coins->alignment = engine::TextAlign::Left;
  popup->numCoinsText = coins;

  // The lollipop is only the starting picture; SetBooster replaces it along with the texts.
  engine::Image* image = AddImage(root, "BoosterImage", popup->lollipopSprite, {0, 170}, {260, 260});
  image->preserveAspect = true;
  popup->boosterImage = image;
  popup->boosterNameText = AddLabel(root, "BoosterName", "", {0, -20}, {760, 90}, 64, kInk);
  engine::Text* description = AddLabel(root, "BoosterDescription", "", {0, -130}, {760, 130}, 42, kInkSoft);
  description->wrap = true;  // two lines read better than one shrunk to fit
  popup->boosterDescriptionText = description;

  // "x N" boosters for the price on the buy button.
  AddLabel(root, "AmountPrefix", "x", {-40, -240}, {60, 80}, 52, kInk);
  engine::Text* amount = AddLabel(root, "BoosterAmount", "1", {20, -240}, {100, 80}, 56, kInk);
  // Left alignment keeps the first digit next to the "x" when the number gets longer.
  amount->alignment = engine::TextAlign::Left;
  popup->boosterAmountText = amount;

  Tessel::Core::AnimatedButton* buy = AddButton(root, "BuyButton", "art/ui/button_green.svg", {0, -390}, {480, 170});
  engine::SceneObject* plate = &buy->Object();
  AddPlateLabel(plate, "Label", "Buy", {-90, 6}, {200, 100}, 56, kGreenEdge);
  AddImage(plate, "Coin", "art/ui/coin.svg", {40, 6}, {66, 66});
  engine::Text* cost = AddPlateLabel(plate, "Cost", "0", {150, 6}, {130, 100}, 56, kGreenEdge);
  cost->alignment = engine::TextAlign::Left;
  popup->boosterCostText = cost;
  buy->onClick.Subscribe([self] {
    if (BuyBoostersPopup* p = self.Get()) p->OnBuyButtonPressed();
  });

  // The coins fly off the plate when a pack is paid.
  static const engine::AnimatorControllerRef pop = [] {
    engine::AnimatorBuilder b;
    b.Trigger("Play");
    b.State("Idle");
    b.State("Play", engine::Clips::ScalePulse(1.35f, 0.35f, 2));
    // The trigger works from any state, and AllowSelf lets a new one restart a pulse that is still
    // playing. Once the pulse finishes, the next transition returns to Idle, so it does not repeat
    // by itself.
    b.Transition(engine::AnimatorBuilder::kAnyState, "Play").OnTrigger("Play").AllowSelf();
    b.Transition("Play", "Idle").AfterFinish();
    return b.Build();
  }();
  // The animator sits on the plate, so the coin picture and the number pulse along with it as its
  // children.
  auto* particles = coinsPlate->Object().AddComponent<engine::Animator>();
  particles->controller = pop;
  popup->coinParticles = particles;
  return root;
}

}  // namespace

void RegisterBuyBoostersPopupTemplate() {
  // Only the builder is stored here; BuildPopup runs when the template is used, with the parent it
  // is then given.
  engine::Templates::Register(std::string(BuyBoostersPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildPopup(parent); });
}

}  // namespace Tessel::Game::Popups
