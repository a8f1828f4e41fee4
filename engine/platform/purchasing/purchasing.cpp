/*
 * Holds the parts of purchasing that need no store behind them: reason names and their parsing,
 * product lookup, building a configuration, and the scripted confirmation. InitializePurchasing
 * hands the configuration to its service, or reports failure itself when there is none. The
 * scripted confirmation settles a request from its queue, then from its default, and otherwise
 * parks it until AnswerOldest or Withdraw removes it.
 */
#include "engine/platform/purchasing/purchasing.h"

#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "engine/platform/purchasing/purchase_confirmation.h"
#include "engine/platform/purchasing/purchasing_service.h"

namespace engine {
namespace {

// Indexed by the enum's value, so the order must match it. The ledger stores these names: after a
// rename, older failed entries would read back as Unknown.
constexpr const char* kPurchaseReasonNames[kPurchaseFailureReasonCount] = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown",
};
constexpr const char* kInitReasonNames[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown"};

}  // namespace

const char* ToString(PurchaseFailureReason reason) {
  const auto i = static_cast<std::int32_t>(reason);
  return i >= 0 && i < kPurchaseFailureReasonCount ? kPurchaseReasonNames[i] : "Unknown";
}

const char* ToString(InitializationFailureReason reason) {
  // A negative value becomes a huge unsigned one, so the single upper check covers both ends.
  const auto i = static_cast<std::size_t>(reason);
  return i < std::size(kInitReasonNames) ? kInitReasonNames[i] : "PurchasingUnavailable";
}

std::optional<PurchaseFailureReason> ParsePurchaseFailureReason(std::string_view name) {
  for (int i = 0; i < kPurchaseFailureReasonCount; ++i)
    if (name == kPurchaseReasonNames[i]) return static_cast<PurchaseFailureReason>(i);
  return std::nullopt;
}

std::optional<InitializationFailureReason> ParseInitializationFailureReason(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kInitReasonNames); ++i)
    if (name == kInitReasonNames[i]) return static_cast<InitializationFailureReason>(i);
  return std::nullopt;
}

const Product* ProductCollection::WithId(std::string_view id) const {
  for (const Product& p : products_)
    if (p.definition.id == id) return &p;
  return nullptr;
}

StoreConfiguration StoreConfiguration::Standard() { return StoreConfiguration(PurchasingService::Instance()); }

StoreConfiguration& StoreConfiguration::AddProduct(std::string id, ProductType type) {
  const bool known =
      std::any_of(products_.begin(), products_.end(), [&id](const ProductDefinition& d) { return d.id == id; });
  // The first registration wins, including its type.
  if (!known) products_.push_back({std::move(id), type});
  return *this;
}

void InitializePurchasing(StoreListener& listener, StoreConfiguration configuration) {
  PurchasingService* service = configuration.Service();
  if (!service) {
    LogError("Store: no purchasing service is installed; purchases are unavailable");
    listener.OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
    return;
  }
  service->Initialize(listener, configuration);
}

// ---- Confirmation -------------------------------------------------------------------

std::optional<PurchaseDecision> PurchaseDecision::Parse(std::string_view text) {
  if (text == "Buy") return Buy();
  // Gives the same decision as the text "UserCancelled", which the reason lookup below would turn
  // into Fail(UserCancelled).
  if (text == "Cancel") return Cancel();
  if (auto reason = ParsePurchaseFailureReason(text)) return Fail(*reason);
  return std::nullopt;
}

void ScriptedPurchaseConfirmation::Ask(const PurchaseRequest& request, Answer answer) {
  asked_.push_back(request);
  if (!script_.empty()) {
    PurchaseDecision d = script_.front();
    // Removed before answering, so if the answer leads straight to another Ask, that one takes the
    // next decision. With Buy and Cancel queued, the first request is bought and the second
    // cancelled.
    script_.pop_front();
    answer(d);
  } else if (default_) {
    answer(*default_);
  } else {
    waiting_.push_back({request, std::move(answer)});
  }
}

bool ScriptedPurchaseConfirmation::AnswerOldest(PurchaseDecision decision) {
  if (waiting_.empty()) return false;
  // Moved out and popped before the call, because the answer may lead to Ask or Withdraw, which
  // change waiting_ and would invalidate a reference into it.
  Waiting w = std::move(waiting_.front());
  waiting_.pop_front();
  w.answer(decision);
  return true;
}

void ScriptedPurchaseConfirmation::Withdraw(const std::string& transactionId) {
  // Dropped without calling the answer; the request still shows in Asked.
  std::erase_if(waiting_, [&transactionId](const Waiting& w) { return w.request.transactionId == transactionId; });
}

}  // namespace engine
