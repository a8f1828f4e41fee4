#include "game/map/iap_manager.h"

#include "game/core/pref_keys.h"

#include <iterator>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/storage/prefs.h"
#include "game/core/base_scene.h"
#include "game/core/puzzle_match_manager.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/purchase_alert.h"
#include "game/map/welcome_offer_popup.h"

namespace Tessel::Game::Common {
namespace {

IapManager* g_instance = nullptr;

constexpr const char* kFailureTexts[] = {
    "Purchasing is not available.",  // PurchasingUnavailable
    "Existing purchase pending.",    // ExistingPurchasePending
    "Product is not available.",     // ProductUnavailable
    "Invalid signature.",            // SignatureInvalid
    "User cancelled.",               // UserCancelled
    "Payment was declined.",         // PaymentDeclined
    "Duplicate transaction.",        // DuplicateTransaction
};

template <class PopupT>
PopupT* FindPopup() {
  engine::World* world = engine::World::CurrentOrNull();
  return world != nullptr ? world->FindObjectOfType<PopupT>() : nullptr;
}

// A pack's quantity as credited: a negative one in the configuration would take
// from a balance the player paid to raise, so it credits nothing.
int Quantity(int configured, const std::string& id) {
  if (configured >= 0) return configured;
  engine::LogError("IapManager: pack " + id + " has a negative quantity in the configuration; nothing credited for it");
  return 0;
}

// The alert goes on the scene of the popup that asked; a popup opened by no
// scene has nowhere to show it.
void Alert(Tessel::Core::Popup& from, const std::string& title, const std::string& text) {
  if (Tessel::Core::BaseScene* scene = from.parentScene.Get()) {
    OpenAlert(*scene, title, text);
  } else {
    engine::LogWarning("IapManager: no scene to show \"" + text + "\" on");
  }
}

}  // namespace

IapManager::IapManager(engine::StoreConfiguration storeConfiguration) {
  if (g_instance == nullptr) g_instance = this;
  service_ = storeConfiguration.Service();
  const GameConfiguration& config = PuzzleMatchManager::Config();
  for (IapType type : {IapType::Coin, IapType::Spin, IapType::CoinAndSpin}) {
    for (const IapItem& item : config.GetIapItems(type)) {
      storeConfiguration.AddProduct(item.storeId, engine::ProductType::Consumable);
    }
  }
  engine::InitializePurchasing(*this, std::move(storeConfiguration));
}

IapManager::~IapManager() {
  // The service may have gone first (the app tears it down with the world).
  if (service_ != nullptr && engine::PurchasingService::Instance() == service_) service_->Detach(*this);
  if (g_instance == this) g_instance = nullptr;
}

IapManager* IapManager::Instance() { return g_instance; }

engine::StoreController* IapManager::Controller() const {
  if (controller == nullptr || service_ == nullptr) return nullptr;
  return engine::PurchasingService::Instance() == service_ ? controller : nullptr;
}

void IapManager::OnInitialized(engine::StoreController* storeController, engine::StoreExtensions* storeExtensions) {
  controller = storeController;
  extensions = storeExtensions;
}

void IapManager::OnInitializeFailed(engine::InitializationFailureReason reason) {
  engine::LogInfo(std::string("IapManager: the store is unavailable (") + engine::ToString(reason) + ")");
}

engine::PurchaseAnswer IapManager::ProcessPurchase(const engine::PurchaseArgs& args) {
  const std::string& id = args.purchasedProduct.definition.id;
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr || root->coinsSystem == nullptr || root->spinsSystem == nullptr) {
    // Paid but nowhere to credit it: the store keeps it for the next start.
    engine::LogError("IapManager: no balances to credit " + id + " to; it stays with the store");
    return engine::PurchaseAnswer::Pending;
  }
  const GameConfiguration& config = PuzzleMatchManager::Config();

  // The balances save themselves at once, while the store marks a purchase done
  // only at the end of the frame: a crash in between would deliver it again. A note
  // of the transaction goes into the same preference write as the credit, so a
  // delivery seen before is answered without crediting it twice.
  const std::string& transaction = args.purchasedProduct.transactionId;
  if (!transaction.empty()) {
    const std::string creditedKey = Tessel::Game::Common::PrefKeys::CreditedPurchase(transaction);
    if (engine::Prefs::HasKey(creditedKey)) {
      engine::LogInfo("IapManager: " + id + " was credited before; not again");
      // Complete only once that earlier credit is on disk.
      return StoredOrPending(id);
    }
    engine::Prefs::SetInt(creditedKey, 1);
  }

  // The popup that shows the outcome, and what it says once the credit is saved.
  Tessel::Core::Popup* host = nullptr;
  std::string said;
  if (const IapItem* item = config.FindIapItem(IapType::Coin, id)) {
    const int coins = Quantity(item->numQuantity, id);
    root->coinsSystem->BuyCoins(coins);
    engine::LogInfo("IapManager: credited " + std::to_string(coins) + " coins for " + id);
    host = FindPopup<Popups::BuyCoinsPopup>();
    said = "You purchased " + std::to_string(coins) + " coins!";
  } else if (const IapItem* spinPack = config.FindIapItem(IapType::Spin, id)) {
    const int spins = Quantity(spinPack->numQuantity, id);
    root->spinsSystem->BuySpins(spins);
    engine::LogInfo("IapManager: credited " + std::to_string(spins) + " spins for " + id);
    host = FindPopup<Popups::BuyCoinsPopup>();
    said = "You purchased " + std::to_string(spins) + " spins!";
  } else if (const IapItem* pack = config.FindIapItem(IapType::CoinAndSpin, id)) {
    const int coins = Quantity(pack->numQuantity, id);
    const int spins = Quantity(pack->optionalNumQuantity, id);
    root->coinsSystem->BuyCoins(coins);
    root->spinsSystem->BuySpins(spins);
    engine::LogInfo("IapManager: credited " + std::to_string(coins) + " coins and " + std::to_string(spins) +
                    " spins for " + id);
    if (auto* offer = FindPopup<Popups::WelcomeOfferPopup>()) {
      host = offer;
      said = "You purchased " + std::to_string(coins) + " coins and " + std::to_string(spins) + " spins!";
      engine::Prefs::SetInt(id, 1);
    }
  } else {
    engine::LogWarning("IapManager: " + id + " is none of the configured packs; nothing credited");
  }
  const engine::PurchaseAnswer answer = StoredOrPending(id);
  if (host != nullptr) {
    if (auto* shop = dynamic_cast<Popups::BuyCoinsPopup*>(host)) shop->CloseLoadingPopup();
    auto* offer = dynamic_cast<Popups::WelcomeOfferPopup*>(host);
    if (offer != nullptr) offer->CloseLoadingPopup();
    if (answer == engine::PurchaseAnswer::Complete) {
      Alert(*host, "Purchase", said);
    } else {
      Alert(*host, std::string(kCannotSaveTitle), std::string(kCannotSaveText));
    }
    if (offer != nullptr) offer->OnCloseButtonPressed();
  } else if (answer == engine::PurchaseAnswer::Pending) {
    engine::World* world = engine::World::CurrentOrNull();
    if (auto* scene = world != nullptr ? world->FindObjectOfType<Tessel::Core::BaseScene>() : nullptr)
      OpenAlert(*scene, std::string(kCannotSaveTitle), std::string(kCannotSaveText));
  }
  return answer;
}

engine::PurchaseAnswer IapManager::StoredOrPending(const std::string& id) {
  // The store forgets a completed purchase for good, so the credit must be on
  // disk first. The credit and its transaction note go out in one write: if that
  // happens later this run, the next start's delivery finds the note; if it never
  // does, the next start credits the pack again from what is on disk.
  if (engine::Prefs::Save()) return engine::PurchaseAnswer::Complete;
  engine::LogError("IapManager: the credit for " + id +
                   " cannot be saved; the purchase stays with the store for the next start");
  return engine::PurchaseAnswer::Pending;
}

void IapManager::OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) {
  engine::LogInfo("IapManager: purchase of " + product.definition.id + " failed (" + engine::ToString(reason) + ")");
  auto* shop = FindPopup<Popups::BuyCoinsPopup>();
  if (shop == nullptr) return;
  shop->CloseLoadingPopup();
  // A product the store does not sell comes without a title: name it by its id.
  const std::string& title =
      product.metadata.localizedTitle.empty() ? product.definition.id : product.metadata.localizedTitle;
  Alert(
      *shop, "Error",
      "There was an error when purchasing " + title + ": " + GetPurchaseFailureReasonString(static_cast<int>(reason)));
}

std::string IapManager::GetPurchaseFailureReasonString(int reason) {
  if (reason >= 0 && reason < int(std::size(kFailureTexts))) return kFailureTexts[reason];
  return "Unknown error.";
}

// --- the root object's listener ----------------------------------------------------------

void IapManagerHost::Awake() {
  // Only the root that stays gets one: a second root is on its way out.
  auto* root = GetComponent<PuzzleMatchManager>();
  if (root == nullptr || root != PuzzleMatchManager::instance) return;
  if (IapManager::Instance() != nullptr) {
    engine::LogWarning("IapManagerHost: a store listener exists already; this root gets none");
    return;
  }
  iapManager = std::make_unique<IapManager>();
  root->iapManager = iapManager.get();
  root_ = root;
}

void IapManagerHost::OnDestroy() {
  if (PuzzleMatchManager* root = root_.Get(); root != nullptr && root->iapManager == iapManager.get()) {
    root->iapManager = nullptr;
  }
  iapManager.reset();
}

bool AttachStoreListener() {
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr) return false;
  if (root->GetComponent<IapManagerHost>() == nullptr) root->Object().AddComponent<IapManagerHost>();
  return true;
}

engine::EventToken InstallStoreListener(engine::World& world) {
  AttachStoreListener();
  return world.sceneLoaded.Subscribe([](const std::string&) { AttachStoreListener(); });
}

}  // namespace Tessel::Game::Common
