/*
 * Builds the offer's object tree, fills it from a configured pack and hands the purchase over to
 * the store. The builder adds the popup component and stores the text references in it; Initialize
 * can then find the pack and pass it to Fill, which keeps the copy that the buy button later reads
 * its product identifier from. Separately, Start subscribes to coin changes, which play a sound,
 * and OnDestroy ends that subscription.
 */
#include "game/map/welcome_offer_popup.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/purchasing/purchasing.h"
#include "game/core/coins_system.h"
#include "game/core/number_format.h"
#include "game/core/play_sound.h"
#include "game/core/puzzle_match_manager.h"
#include "game/map/iap_manager.h"
#include "game/map/ui_build.h"
#include "game/services/firebase_analytics_handler.h"

namespace Tessel::Game::Popups {

using Common::PuzzleMatchManager;

namespace {

void PlayVia(const engine::Component& popup, std::string_view sound) {
  if (auto* player = popup.GetComponent<Tessel::Core::PlaySound>()) player->Play(sound);
}

// Null while there is no IapManager instance, so callers test the result and skip their store
// step.
engine::StoreController* Store() {
  const Common::IapManager* iap = Common::IapManager::Instance();
  return iap != nullptr ? iap->Controller() : nullptr;
}

}  // namespace

void WelcomeOfferPopup::Start() {
  Popup::Start();
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr || root->coinsSystem == nullptr) return;
  // The callback holds a checked reference instead of a plain pointer, so a coin change that
  // arrives once the popup is gone finds nothing to call.
  engine::Ref<WelcomeOfferPopup> self = this;
  coinsToken_ = root->coinsSystem->Subscribe([self](int coins) {
    if (WelcomeOfferPopup* p = self.Get()) p->OnCoinsChanged(coins);
  });
  subscribed_ = true;
}

void WelcomeOfferPopup::OnDestroy() {
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  // Start may have returned before subscribing, so the flag tells whether the token is a real one.
  // The manager is looked up again because it may be gone by now.
  if (subscribed_ && root != nullptr && root->coinsSystem != nullptr) root->coinsSystem->Unsubscribe(coinsToken_);
  subscribed_ = false;
}

// The new balance is not needed; the change itself is the cue for the sound.
void WelcomeOfferPopup::OnCoinsChanged(int) { PlayVia(*this, "CoinsPopButton"); }

void WelcomeOfferPopup::Initialize(const std::string& welcomePackName) {
  // Set before the search, so the close report carries the requested name even when no pack
  // matches.
  cachedStoreId = welcomePackName;
  // The first item with this identifier wins. Without a match only the warning is logged, and the
  // cached item and the texts stay as they were.
  for (const Common::IapItem& item : PuzzleMatchManager::Config().iapItemsSpinsAndCoins) {
    if (item.storeId == welcomePackName) {
      Fill(item, Common::IapType::CoinAndSpin);
      return;
    }
  }
  engine::LogWarning("WelcomeOfferPopup: no combined pack " + welcomePackName + " in the configuration");
}

void WelcomeOfferPopup::Fill(const Common::IapItem& item, Common::IapType type) {
  cachedItem = item;
  iapType = type;
  if (engine::Text* t = _amountCoins.Get()) t->text = Tessel::Core::FormatN0(item.numQuantity);
  if (engine::Text* t = _amountSpins.Get()) t->text = Tessel::Core::FormatN0(item.optionalNumQuantity);
  if (engine::Text* t = _oldPrice.Get()) t->text = std::string(kOldPrice);
  if (engine::StoreController* store = Store()) {
    // The label changes only when the store knows the product; otherwise it keeps the text it was
    // built with.
    if (const engine::Product* product = store->Products().WithId(item.storeId)) {
      if (engine::Text* t = _newPrice.Get()) t->text = product->metadata.localizedPriceText;
    }
  }
}

void WelcomeOfferPopup::OnPurchaseButtonPressed() {
  // This only starts the purchase; the popup stays open, and without a store the press just makes
  // its sound.
  if (engine::StoreController* store = Store()) store->InitiatePurchase(cachedItem.storeId);
  PlayVia(*this, "Button");
}

void WelcomeOfferPopup::OnCloseWithoutBuyButtonPressed() {
  // A second press during the closing animation would otherwise report the same close twice.
  if (IsClosing()) return;
  Quillmoor::FirebaseAnalyticsHandler::WelcomeOfferClose(cachedStoreId);
  Close();
}

// --- template --------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

// Shared by the panel, its ribbon title and the corner button, so a new size reaches all three
// together.
constexpr Vec2 kPanelSize{920.0f, 1240.0f};

engine::SceneObject* BuildWelcomeOffer(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "WelcomeOfferPopup", kPanelSize);
  // PlayVia looks for this component on the popup's own object; without it the sounds are skipped.
  root->AddComponent<Tessel::Core::PlaySound>();
  auto* popup = root->AddComponent<WelcomeOfferPopup>();
  AddRibbonTitle(root, kPanelSize, "Welcome Pack");
  AddLabel(root, "Subtitle", "A sweet start, just for you!", {0.0f, 380.0f}, {800.0f, 70.0f}, 46.0f, kInkSoft);

  engine::Image* badge = AddImage(root, "Badge", "art/ui/badge_best.svg", {300.0f, 250.0f}, {190.0f, 190.0f});
  badge->Object().SetLocalRotation(-12.0f);
  AddPlateLabel(&badge->Object(), "Discount", "-60%", {0.0f, 4.0f}, {160.0f, 80.0f}, 52.0f, kRedEdge);

  // The two things in the pack, each on a plate.
  const struct {
    const char* name;
    const char* icon;
    const char* unit;
    float y;
  } rows[] = {{"Coins", "art/map/coins_6.svg", "coins", 170.0f}, {"Spins", "art/ui/spin.svg", "spins", -20.0f}};
  // The row's name also decides which popup field receives the amount text, so renaming "Coins"
  // would send both amounts to the spins field. The rows are 190 apart (170 to -20) and the plates
  // 170 high, which leaves a gap of 20.
  for (const auto& row : rows) {
    engine::Image* plate =
        AddImage(root, std::string(row.name) + "Plate", "art/ui/panel_header.svg", {-40.0f, row.y}, {660.0f, 170.0f});
    AddImage(&plate->Object(), "Icon", row.icon, {-230.0f, 4.0f}, {140.0f, 140.0f})->preserveAspect = true;
    engine::Text* amount =
        AddPlateLabel(&plate->Object(), "Amount", "0", {20.0f, 4.0f}, {300.0f, 110.0f}, 80.0f, kPurpleEdge);
    AddPlateLabel(&plate->Object(), "Unit", row.unit, {215.0f, -4.0f}, {150.0f, 70.0f}, 40.0f, kPurpleEdge);
    (std::string_view(row.name) == "Coins" ? popup->_amountCoins : popup->_amountSpins) = amount;
  }

  // The old price struck through, the new one on the buy button.
  engine::Text* oldPrice = AddLabel(root, "OldPrice", std::string(WelcomeOfferPopup::kOldPrice), {0.0f, -175.0f},
                                    {300.0f, 80.0f}, 60.0f, kInkSoft);
  popup->_oldPrice = oldPrice;
  // A child of the price text, so it follows the text when that is moved.
  engine::Image* strike = AddImage(&oldPrice->Object(), "Strike", "", {0.0f, 0.0f}, {230.0f, 8.0f});
  strike->color = engine::Color::FromHex(0xd0213f);
  strike->Object().SetLocalRotation(-10.0f);

  Tessel::Core::AnimatedButton* buy =
      AddButton(root, "PurchaseButton", "art/ui/button_green.svg", {0.0f, -330.0f}, {520.0f, 180.0f});
  popup->_newPrice =
      AddPlateLabel(&buy->Object(), "Price", "2,99 €", {0.0f, 8.0f}, {460.0f, 120.0f}, 72.0f, kGreenEdge);
  Bind(buy, popup, &WelcomeOfferPopup::OnPurchaseButtonPressed);

  Tessel::Core::AnimatedButton* noThanks =
      AddButton(root, "CloseWithoutBuyButton", "", {0.0f, -500.0f}, {420.0f, 90.0f});
  // Zero alpha leaves only the label to be seen on the button.
  noThanks->GetComponent<engine::Image>()->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
  AddLabel(&noThanks->Object(), "Label", "No, thanks", {0.0f, 0.0f}, {400.0f, 80.0f}, 46.0f, kInkSoft);
  Bind(noThanks, popup, &WelcomeOfferPopup::OnCloseWithoutBuyButtonPressed);

  Bind(AddCloseButton(root, kPanelSize), popup, &WelcomeOfferPopup::OnCloseButtonPressed);
  return root;
}

}  // namespace

void RegisterWelcomeOfferPopupTemplate() {
  engine::Templates::Register(std::string(WelcomeOfferPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildWelcomeOffer(p); });
}

}  // namespace Tessel::Game::Popups
