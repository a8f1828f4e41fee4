// IapManager: the store listener. It registers every pack of the root object's
// configuration with the purchasing service as a consumable (all coin packs,
// then all spin packs, then all combined packs), starts no purchase by itself,
// and credits a pack when the service reports it bought:
//
//   coin pack      CoinsSystem::BuyCoins(numQuantity), and with the coin shop
//                  open the alert "You purchased {0} coins!"
//   spin pack      SpinsSystem::BuySpins(numQuantity), alert "... {0} spins!"
//   combined pack  both, and with the welcome offer open its alert, the offer
//                  closed and 1 stored under the pack's identifier
//
// The first list holding the identifier decides, so a pack is credited once
// even if its identifier were listed twice. Balances are credited whether or
// not a popup is open; only the messages depend on it. A failed purchase
// credits nothing and, with the shop open, shows why.
//
// Lifetime: one instance lives with the root object, carried by an
// IapManagerHost component there (AttachStoreListener puts it on), reached
// through Instance(). It detaches from the service when it goes, so a purchase
// paid meanwhile waits in the store's ledger for the next start.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/platform/purchasing/purchasing.h"

namespace engine {
class World;
}

namespace Tessel::Game::Common {

class PuzzleMatchManager;

class IapManager final : public engine::StoreListener {
 public:
  // Registers the packs and initialises `storeConfiguration`'s service
  // (Standard(): the one the app installed; without one the store is simply
  // unavailable).
  explicit IapManager(engine::StoreConfiguration storeConfiguration = engine::StoreConfiguration::Standard());
  ~IapManager() override;
  IapManager(const IapManager&) = delete;
  IapManager& operator=(const IapManager&) = delete;

  // The root object's listener, or nullptr.
  [[nodiscard]] static IapManager* Instance();

  // Set by OnInitialized, empty until then. Read through Controller(), which
  // also knows when the service that gave it has gone.
  engine::StoreController* controller = nullptr;
  engine::StoreExtensions* extensions = nullptr;
  [[nodiscard]] engine::StoreController* Controller() const;

  void OnInitialized(engine::StoreController* storeController, engine::StoreExtensions* storeExtensions) override;
  // Silent: the shop stays usable, shows its configured prices and cannot buy.
  void OnInitializeFailed(engine::InitializationFailureReason reason) override;
  // Complete once credited and saved; Pending when there is no root object to
  // credit or the credit cannot be saved (the service then delivers it again at
  // the next start, and the player hears that progress cannot be saved).
  engine::PurchaseAnswer ProcessPurchase(const engine::PurchaseArgs& args) override;
  void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) override;

  // The text shown for a failure reason; any value above 7 (and below 0)
  // reads "Unknown error.".
  [[nodiscard]] static std::string GetPurchaseFailureReasonString(int reason);
  [[nodiscard]] static std::string GetPurchaseFailureReasonString(engine::PurchaseFailureReason reason) {
    return GetPurchaseFailureReasonString(static_cast<int>(reason));
  }

  // The alert when a credit cannot be saved.
  static constexpr std::string_view kCannotSaveTitle = "Cannot save";
  static constexpr std::string_view kCannotSaveText =
      "Your progress cannot be saved right now. The purchase is kept for the next start.";

 private:
  engine::PurchaseAnswer StoredOrPending(const std::string& id);

  engine::PurchasingService* service_ = nullptr;
  bool initialized_ = false;
};

// Carries the root object's IapManager and destroys it with the root.
class IapManagerHost : public engine::Component {
 public:
  std::unique_ptr<IapManager> iapManager;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<PuzzleMatchManager> root_;  // the root whose iapManager this set
};

// Gives the root object (PuzzleMatchManager::instance) its store listener; a
// root that has one keeps it. False when there is no root.
bool AttachStoreListener();
// Calls AttachStoreListener after every scene load of `world` (the scene's
// Loader makes the root while the scene is built). Keep the token to stop.
engine::EventToken InstallStoreListener(engine::World& world);

}  // namespace Tessel::Game::Common
