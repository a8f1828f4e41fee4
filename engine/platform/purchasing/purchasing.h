// In-app purchasing, as the game sees it: register products, initialise with a
// listener, look products up, start purchases, and hear what happened.
//
// Sections: reasons and answers · products · the listener · the store controller ·
// building a configuration and initialising.
//
// Every notification arrives from the frame loop (the service's Poll), never from
// inside a call the game made, so a listener may call the controller freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PurchasingService;

// ---- Reasons and answers ------------------------------------------------------------

// Why a purchase failed. The values are stored and shown by number (the game has one
// text per value and treats anything above Unknown as Unknown), so never renumber.
enum class PurchaseFailureReason : std::int32_t {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};
inline constexpr int kPurchaseFailureReasonCount = 8;

// Why initialisation failed.
enum class InitializationFailureReason : std::int32_t {
  PurchasingUnavailable = 0,  // the store cannot be used at all (also: catalogue or ledger unreadable)
  NoProductsAvailable = 1,    // none of the registered products is sold
  AppNotKnown = 2,            // the store does not know this app
};

// Member names ("UserCancelled"), for logs, the ledger and the environment.
[[nodiscard]] const char* ToString(PurchaseFailureReason reason);
[[nodiscard]] const char* ToString(InitializationFailureReason reason);
[[nodiscard]] std::optional<PurchaseFailureReason> ParsePurchaseFailureReason(std::string_view name);
[[nodiscard]] std::optional<InitializationFailureReason> ParseInitializationFailureReason(std::string_view name);

// The listener's answer to a delivered purchase.
enum class PurchaseAnswer {
  Complete,  // credited: the store forgets it
  Pending,   // not yet credited: delivered again at the next start until confirmed
};

enum class ProductType { Consumable };

// ---- Products ---------------------------------------------------------------------

struct ProductDefinition {
  std::string id;  // the store product identifier
  ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
  std::string localizedTitle;      // "500 Coins"
  std::string localizedPriceText;  // "0,99 €", ready to show
  std::int64_t priceCents = 0;
  std::string currencyCode;  // ISO 4217, "EUR"
};

struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  // Set on products handed to ProcessPurchase; unique across runs.
  std::string transactionId;
};

// The products the store sells of those the game registered. Products that were
// registered but are not sold are not in it.
class ProductCollection {
 public:
  // The product with this identifier, or nullptr. Valid until the service is destroyed.
  [[nodiscard]] const Product* WithId(std::string_view id) const;
  [[nodiscard]] const std::vector<Product>& All() const { return products_; }

 private:
  friend class PurchasingService;
  std::vector<Product> products_;
};

struct PurchaseArgs {
  Product purchasedProduct;
};

// ---- The listener ---------------------------------------------------------------------

class StoreController;
class StoreExtensions;

// Implemented by the game. The service calls it only from Poll. It must outlive the
// service or be detached first (PurchasingService::Detach).
class StoreListener {
 public:
  virtual ~StoreListener() = default;
  // The controller and extensions stay valid until the service is destroyed.
  virtual void OnInitialized(StoreController* controller, StoreExtensions* extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  // A paid purchase. Answer Complete once it is credited; a purchase answered
  // Pending (or not answered because the game died) is delivered again after the
  // next initialisation, until ConfirmPendingPurchase or a Complete answer.
  virtual PurchaseAnswer ProcessPurchase(const PurchaseArgs& args) = 0;
  // Nothing was charged. `product` carries at least the identifier asked for.
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

// ---- The store controller ---------------------------------------------------------

class StoreController {
 public:
  virtual ~StoreController() = default;
  [[nodiscard]] virtual const ProductCollection& Products() const = 0;
  // Starts a purchase; the outcome comes as ProcessPurchase or OnPurchaseFailed.
  virtual void InitiatePurchase(std::string_view productId) = 0;
  // Completes the oldest purchase of this product that was answered Pending.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

// Store-specific extras. The local store has none; it exists so the listener's
// signature has a place for them.
class StoreExtensions {
 public:
  virtual ~StoreExtensions() = default;
};

// ---- Building a configuration and initialising --------------------------------------

class StoreConfiguration {
 public:
  // With the standard module: the service installed by the app
  // (PurchasingService::Instance(), may be none).
  [[nodiscard]] static StoreConfiguration Standard();
  explicit StoreConfiguration(PurchasingService* service) : service_(service) {}

  // Registers a product; a repeated identifier is ignored.
  StoreConfiguration& AddProduct(std::string id, ProductType type);

  [[nodiscard]] PurchasingService* Service() const { return service_; }
  [[nodiscard]] const std::vector<ProductDefinition>& Products() const { return products_; }

 private:
  PurchasingService* service_;
  std::vector<ProductDefinition> products_;
};

// Initialises the configuration's service with `listener`; the outcome arrives on a
// later frame. Without a service the listener hears OnInitializeFailed
// (PurchasingUnavailable) at once, since nothing would ever poll.
void InitializePurchasing(StoreListener& listener, StoreConfiguration configuration);

}  // namespace engine
