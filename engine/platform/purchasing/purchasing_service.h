// The local store: serves purchasing.h on the desktop, with a catalogue from the
// resources, a confirmation the player answers, and a ledger in the data folder.
//
// Sections: options · the service.
//
// A purchase, step by step:
//   InitiatePurchase → ledger "pending" → the confirmation asks the player →
//   buy: ledger "delivered" (this write is the payment) → ProcessPurchase on the next
//   poll → answer Complete: ledger "completed" at the end of that frame; answer
//   Pending: kept until ConfirmPendingPurchase (also stored at the frame's end). Cancel or a chosen reason: ledger "failed" →
//   OnPurchaseFailed on the next poll.
// After the next initialisation every "delivered" transaction of a registered
// product is handed to ProcessPurchase again; a "pending" one left by a game that
// stopped mid-question was never paid and becomes "failed".
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/purchasing/product_catalogue.h"
#include "engine/platform/purchasing/purchase_confirmation.h"
#include "engine/platform/purchasing/purchase_ledger.h"
#include "engine/platform/purchasing/purchasing.h"

namespace engine {

// ---- Options ----------------------------------------------------------------------

struct LocalStoreOptions {
  std::string catalogue = "store/catalogue";  // text resource path
  std::filesystem::path folder;               // the ledger's; empty: DataFolder::Get() when initialising
  // Frame time initialisation takes at least; it always ends on a later poll.
  Micros initializeDelay = 0;
  // Makes initialisation fail with this reason, to try that path by hand.
  std::optional<InitializationFailureReason> failInitialization;
  // Answers every purchase so without asking (set: the confirmation is not used).
  std::optional<PurchaseDecision> scriptedAnswer;

  // The defaults, changed by the environment:
  //   TESSEL_STORE_FAIL_INIT=<reason>     e.g. NoProductsAvailable
  //   TESSEL_STORE_INIT_DELAY_MS=<ms>
  //   TESSEL_STORE_ANSWER=Buy|Cancel|<purchase failure reason>
  // An unknown value is logged and ignored.
  [[nodiscard]] static LocalStoreOptions FromEnvironment();
};

// ---- The service --------------------------------------------------------------------

// Lifetime: the app makes one, installs it (SetInstance) and adds it to the world so
// the frame loop polls it. The confirmation must outlive it. Destroying it calls no
// listener; a purchase being asked then stays unpaid and is failed at the next start.
// Never destroy it from inside a listener call.
//
// Completions are stored at the end of the frame, after the preference store has
// flushed what the game credited in it: add the service to the world after the
// storage system. A crash in between can only mean a delivery again, never a
// credit lost.
class PurchasingService final : public WorldSystem, private StoreController, private StoreExtensions {
 public:
  enum class State { Idle, Initializing, Ready, Failed };

  explicit PurchasingService(LocalStoreOptions options = {});
  ~PurchasingService() override;
  PurchasingService(const PurchasingService&) = delete;
  PurchasingService& operator=(const PurchasingService&) = delete;

  // The service StoreConfiguration::Standard() uses. Cleared when that one dies.
  static void SetInstance(PurchasingService* service);
  [[nodiscard]] static PurchasingService* Instance();

  // Who asks the player (not owned). Without one (and without a scripted answer)
  // purchases fail with PurchasingUnavailable.
  void SetConfirmation(PurchaseConfirmation* confirmation) { confirmation_ = confirmation; }

  // Starts initialisation; the listener hears the outcome on a later poll. Refused
  // with a log line while initialising or initialised; allowed again after a failure.
  void Initialize(StoreListener& listener, const StoreConfiguration& configuration);
  // Forgets the listener: nothing more is sent to it. Paid purchases it has not
  // completed stay in the ledger for the next start.
  void Detach(const StoreListener& listener);

  // Once per frame (EarlyUpdate does it when the service is added to a world).
  void Poll();
  void EarlyUpdate(World&) override { Poll(); }
  void EndFrame(World&) override { StoreCompletions(); }

  [[nodiscard]] State GetState() const { return state_; }
  // Null until initialised.
  [[nodiscard]] StoreController* Controller() { return state_ == State::Ready ? this : nullptr; }
  [[nodiscard]] const PurchaseLedger* Ledger() const { return ledger_.get(); }
  // The transaction the player is being asked about, or empty.
  [[nodiscard]] const std::string& AskingTransaction() const { return asking_; }

 private:
  // StoreController
  [[nodiscard]] const ProductCollection& Products() const override { return products_; }
  void InitiatePurchase(std::string_view productId) override;
  void ConfirmPendingPurchase(const Product& product) override;

  struct Notice {
    enum class Kind { Initialized, InitializeFailed, Deliver, PurchaseFailed };
    Kind kind;
    InitializationFailureReason initReason = InitializationFailureReason::PurchasingUnavailable;
    std::string transactionId;  // Deliver
    Product product;            // PurchaseFailed
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  };

  void FinishInitialize();
  void FailInitialize(InitializationFailureReason reason);
  void FailPurchase(Product product, PurchaseFailureReason reason);
  void OnAnswer(const std::string& transactionId, PurchaseDecision decision);
  void Dispatch(const Notice& notice);
  void Deliver(const std::string& transactionId);
  void StoreCompletions();
  [[nodiscard]] Product ProductFor(std::string_view id, std::string_view transactionId = {}) const;
  [[nodiscard]] bool IsRegistered(std::string_view id) const;
  [[nodiscard]] bool HasUnfinished(std::string_view productId) const;
  [[nodiscard]] Micros Now() const;

  LocalStoreOptions options_;
  PurchaseConfirmation* confirmation_ = nullptr;
  std::unique_ptr<ScriptedPurchaseConfirmation> scripted_;
  StoreListener* listener_ = nullptr;
  State state_ = State::Idle;
  std::vector<ProductDefinition> registered_;
  ProductCollection products_;
  std::unique_ptr<PurchaseLedger> ledger_;
  std::deque<Notice> notices_;
  std::vector<std::string> awaitingConfirmation_;  // answered Pending, oldest first
  std::vector<std::string> completing_;            // credited this frame, stored at its end
  std::string asking_;
  Micros initializeStartedAt_ = 0;
  // Answers hold a weak copy, so an answer after the service died is ignored.
  std::shared_ptr<PurchasingService*> self_;
};

}  // namespace engine
