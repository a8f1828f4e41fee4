/*
 * Carries a purchase through the ledger's states and tells the game about it only from Poll.
 * Initialize just notes the listener and the products; a later Poll opens the ledger, loads the
 * catalogue and queues the outcome. InitiatePurchase and OnAnswer write the ledger first and then
 * queue a notice, so no listener call happens inside them. Poll hands the notices to the listener,
 * and purchases it accepts gather in completing_ until StoreCompletions writes them as completed.
 * The ledger is what survives a restart; the queues and id lists here last only as long as the
 * service.
 */
#include "engine/platform/purchasing/purchasing_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace engine {
namespace {

// Returns a reference so that SetInstance and the destructor can assign through it; the
// function-local static exists from the first call, whatever the order of static initialisation.
PurchasingService*& InstanceSlot() {
  static PurchasingService* instance = nullptr;
  return instance;
}

// Random, not from the seeded game generator: ids must differ between runs.
std::string NewTransactionId() {
  // Four 32-bit values of eight hex digits make 32 characters plus the terminator. Each snprintf
  // may write 9 bytes, and its terminator is overwritten by the next round; the last one lands in
  // out[32].
  std::random_device rd;
  char out[33];
  for (int i = 0; i < 4; ++i) std::snprintf(out + i * 8, 9, "%08x", static_cast<unsigned>(rd()));
  return out;
}

// Wall-clock time for the ledger's timestamps, which must mean something in a later run. The
// initialisation delay uses Now() instead.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::Now().time_since_epoch()).count();
}

// A variable set to nothing counts as unset, so callers never have to handle an empty value.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

// ---- Options ----------------------------------------------------------------------

LocalStoreOptions LocalStoreOptions::FromEnvironment() {
  LocalStoreOptions o;
  if (const char* v = Env("TESSEL_STORE_FAIL_INIT")) {
    o.failInitialization = ParseInitializationFailureReason(v);
    if (!o.failInitialization)
      LogWarning(std::string("Store: TESSEL_STORE_FAIL_INIT=") + v +
                 " is not PurchasingUnavailable, NoProductsAvailable or AppNotKnown; ignored");
  }
  if (const char* v = Env("TESSEL_STORE_INIT_DELAY_MS")) {
    char* end = nullptr;
    // The whole text must be a number: "250" gives 250000 microseconds, while "250ms" stops before
    // the terminator and is refused. Env has already ruled out the empty string, which would
    // otherwise pass as 0.
    const long ms = std::strtol(v, &end, 10);
    if (*end == '\0' && ms >= 0 && ms <= 600000)
      o.initializeDelay = Micros(ms) * 1000;
    else
      LogWarning(std::string("Store: TESSEL_STORE_INIT_DELAY_MS=") + v + " is not 0..600000; ignored");
  }
  if (const char* v = Env("TESSEL_STORE_ANSWER")) {
    o.scriptedAnswer = PurchaseDecision::Parse(v);
    if (!o.scriptedAnswer)
      LogWarning(std::string("Store: TESSEL_STORE_ANSWER=") + v + " is not Buy, Cancel or a failure reason; ignored");
  }
  return o;
}

// ---- The service --------------------------------------------------------------------

PurchasingService::PurchasingService(LocalStoreOptions options)
    : options_(std::move(options)), self_(std::make_shared<PurchasingService*>(this)) {
  // Once made, the scripted confirmation takes precedence over whatever SetConfirmation installs,
  // both for asking and for withdrawing.
  if (options_.scriptedAnswer) {
    scripted_ = std::make_unique<ScriptedPurchaseConfirmation>();
    scripted_->SetDefault(options_.scriptedAnswer);
  }
}

PurchasingService::~PurchasingService() {
  // Dropped first, so an answer that arrives during the Withdraw below finds its weak pointer
  // expired and does not reach a half-destroyed service.
  self_.reset();
  StoreCompletions();  // a clean quit saves the game's preferences too
  PurchaseConfirmation* c = scripted_ ? scripted_.get() : confirmation_;
  if (!asking_.empty() && c) c->Withdraw(asking_);
  // Another service may have been installed since; its registration must stay.
  if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

void PurchasingService::SetInstance(PurchasingService* service) { InstanceSlot() = service; }
PurchasingService* PurchasingService::Instance() { return InstanceSlot(); }

// Only differences between two readings matter here. With a world the delay follows its clock;
// without one the steady clock serves, which wall-clock changes do not move.
Micros PurchasingService::Now() const {
  if (World* w = World::CurrentOrNull()) return w->NowMicros();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PurchasingService::Initialize(StoreListener& listener, const StoreConfiguration& configuration) {
  if (state_ == State::Initializing || state_ == State::Ready) {
    LogWarning("Store: initialise called again while already initialising or initialised; ignored");
    return;
  }
  listener_ = &listener;
  registered_ = configuration.Products();
  // Nothing is opened or loaded yet: Poll does that, so the caller gets control back before the
  // listener hears anything. Idle and Failed both lead here, which is what makes a retry possible.
  state_ = State::Initializing;
  initializeStartedAt_ = Now();
  LogInfo("Store: initialising with " + std::to_string(registered_.size()) + " registered products");
}

void PurchasingService::Detach(const StoreListener& listener) {
  // A listener that has already been replaced by another cannot detach its successor.
  if (listener_ == &listener) listener_ = nullptr;
}

void PurchasingService::Poll() {
  StoreCompletions();  // when polled by hand, without a frame end
  if (state_ == State::Initializing) {
    // With a delay of 0 the first poll after Initialize passes this test, and the notices queued
    // by FinishInitialize go out in that same poll.
    if (Now() - initializeStartedAt_ >= options_.initializeDelay) FinishInitialize();
  }
  if (notices_.empty()) return;
  // What listeners start now is answered on the next poll, never inside this one.
  std::deque<Notice> batch;
  batch.swap(notices_);
  for (const Notice& n : batch) Dispatch(n);
}

void PurchasingService::FinishInitialize() {
  if (options_.failInitialization) {
    LogWarning(std::string("Store: failing initialisation on purpose (") + ToString(*options_.failInitialization) +
               ")");
    FailInitialize(*options_.failInitialization);
    return;
  }
  ledger_ = std::make_unique<PurchaseLedger>(options_.folder.empty() ? DataFolder::Get() : options_.folder);
  if (!ledger_->Open()) {
    FailInitialize(InitializationFailureReason::PurchasingUnavailable);
    return;
  }
  std::string error;
  std::optional<ProductCatalogue> catalogue = ProductCatalogue::Load(options_.catalogue, error);
  if (!catalogue) {
    LogError("Store: catalogue refused: " + error);
    FailInitialize(InitializationFailureReason::PurchasingUnavailable);
    return;
  }
  // Products keep the order of registration, and only those the catalogue also knows are for sale.
  // One missing product costs a warning; initialisation fails only when none is left.
  products_.products_.clear();
  for (const ProductDefinition& d : registered_) {
    if (const CatalogueEntry* e = catalogue->Find(d.id))
      products_.products_.push_back({d, e->metadata, {}});
    else
      LogWarning("Store: product " + d.id + " is not in the catalogue; it cannot be bought");
  }
  if (products_.products_.empty()) {
    FailInitialize(InitializationFailureReason::NoProductsAvailable);
    return;
  }

  // A question the player never answered (the game stopped) was never paid.
  std::vector<LedgerEntry> abandoned;
  // Copied out first, so that Record does not change the ledger while its entries are being
  // walked.
  for (const LedgerEntry& e : ledger_->Entries())
    if (e.state == TransactionState::Pending) abandoned.push_back(e);
  for (LedgerEntry& e : abandoned) {
    e.state = TransactionState::Failed;
    e.reason = PurchaseFailureReason::Unknown;
    e.updatedMs = NowMs();
    (void)ledger_->Record(e);
    LogInfo("Store: purchase " + e.id + " of " + e.productId + " was never confirmed; recorded as failed");
  }

  state_ = State::Ready;
  // Queued ahead of the deliveries below, so the listener has heard OnInitialized before its first
  // ProcessPurchase.
  notices_.push_back({Notice::Kind::Initialized, {}, {}, {}, {}});
  int again = 0;
  for (const LedgerEntry& e : ledger_->Entries()) {
    if (e.state != TransactionState::Delivered) continue;
    // Tests the registration, not the catalogue: a paid product that has since left the catalogue
    // is still delivered, with only its id and transaction filled in by ProductFor.
    if (!IsRegistered(e.productId)) {
      LogInfo("Store: paid purchase " + e.id + " of " + e.productId + " is kept for a run that registers that product");
      continue;
    }
    notices_.push_back({Notice::Kind::Deliver, {}, e.id, {}, {}});
    ++again;
  }
  LogInfo("Store: ready, " + std::to_string(products_.products_.size()) + " products" +
          (again ? ", " + std::to_string(again) + " paid purchases to deliver again" : std::string()));
}

void PurchasingService::FailInitialize(InitializationFailureReason reason) {
  state_ = State::Failed;
  ledger_.reset();  // releases the lock for a later try
  products_.products_.clear();
  LogWarning(std::string("Store: initialisation failed (") + ToString(reason) + ")");
  notices_.push_back({Notice::Kind::InitializeFailed, reason, {}, {}, {}});
}

// Only queues the failure, so game code calling InitiatePurchase is never re-entered by its own
// listener; it hears on a later dispatch.
void PurchasingService::FailPurchase(Product product, PurchaseFailureReason reason) {
  notices_.push_back({Notice::Kind::PurchaseFailed, {}, {}, std::move(product), reason});
}

void PurchasingService::InitiatePurchase(std::string_view productId) {
  if (state_ != State::Ready || !ledger_) {
    FailPurchase(ProductFor(productId), PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  const Product* product = products_.WithId(productId);
  if (!product) {
    LogWarning("Store: " + std::string(productId) + " is not for sale");
    FailPurchase(ProductFor(productId), PurchaseFailureReason::ProductUnavailable);
    return;
  }
  // One question at a time for the whole store: while the player is asked about one product, a
  // request for a different one is refused too. HasUnfinished adds the paid but not yet completed
  // purchases of this product.
  if (!asking_.empty() || HasUnfinished(productId)) {
    FailPurchase(*product, PurchaseFailureReason::ExistingPurchasePending);
    return;
  }
  PurchaseConfirmation* confirmation = scripted_ ? scripted_.get() : confirmation_;
  if (!confirmation) {
    LogError("Store: nothing can ask the player to confirm a purchase");
    FailPurchase(*product, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  const std::int64_t now = NowMs();
  LedgerEntry entry{NewTransactionId(),
                    product->definition.id,
                    TransactionState::Pending,
                    now,
                    now,
                    product->metadata.priceCents,
                    product->metadata.currencyCode,
                    std::nullopt};
  // The pending entry must exist before the player is asked, because OnAnswer looks the
  // transaction up in the ledger and drops an answer it cannot find.
  if (!ledger_->Record(entry)) {
    entry.state = TransactionState::Failed;
    entry.reason = PurchaseFailureReason::PurchasingUnavailable;
    (void)ledger_->Record(entry);
    FailPurchase(*product, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  // Set before Ask, since a confirmation may answer from inside that call. Set afterwards, the
  // answer would be ignored as unknown and asking_ would then block every further purchase.
  asking_ = entry.id;
  PurchaseRequest request{entry.id, *product};
  request.product.transactionId = entry.id;
  std::weak_ptr<PurchasingService*> weak = self_;
  confirmation->Ask(request, [weak, id = entry.id](PurchaseDecision decision) {
    // The lock keeps only the shared pointer cell alive, not the service; it works because the
    // destructor resets self_ before anything else.
    if (auto alive = weak.lock()) (*alive)->OnAnswer(id, decision);
  });
}

void PurchasingService::OnAnswer(const std::string& transactionId, PurchaseDecision decision) {
  if (asking_ != transactionId || !ledger_) return;  // late or repeated answer
  asking_.clear();
  const LedgerEntry* known = ledger_->Find(transactionId);
  if (!known) return;
  // Edited as a copy, so the ledger's own entry changes only through Record.
  LedgerEntry entry = *known;
  entry.updatedMs = NowMs();
  Product product = ProductFor(entry.productId, transactionId);
  if (decision.buy) {
    entry.state = TransactionState::Delivered;
    if (!ledger_->Record(entry)) {
      // Not durable, so not paid: a crash now must not find it delivered.
      LogError("Store: purchase " + transactionId + " not taken, the ledger cannot be written");
      entry.state = TransactionState::Failed;
      entry.reason = PurchaseFailureReason::PurchasingUnavailable;
      (void)ledger_->Record(entry);
      FailPurchase(std::move(product), PurchaseFailureReason::PurchasingUnavailable);
      return;
    }
    LogInfo("Store: paid " + entry.productId + " (" + transactionId + ")");
    // Carries just the id; Deliver reads the entry afresh when the notice's turn comes.
    notices_.push_back({Notice::Kind::Deliver, {}, transactionId, {}, {}});
    return;
  }
  entry.state = TransactionState::Failed;
  entry.reason = decision.reason;
  (void)ledger_->Record(entry);  // if this fails the entry stays pending: failed at the next start
  LogInfo("Store: purchase of " + entry.productId + " failed (" + ToString(decision.reason) + ")");
  FailPurchase(std::move(product), decision.reason);
}

void PurchasingService::Dispatch(const Notice& notice) {
  // Checked for each notice, so a listener that detaches in the middle of a batch gets none of the
  // rest. A dropped delivery is still "delivered" in the ledger.
  if (!listener_) return;
  switch (notice.kind) {
    // The same object is passed as controller and as extensions; the conversions to these private
    // bases work only inside the class.
    case Notice::Kind::Initialized: listener_->OnInitialized(this, this); break;
    case Notice::Kind::InitializeFailed: listener_->OnInitializeFailed(notice.initReason); break;
    case Notice::Kind::PurchaseFailed: listener_->OnPurchaseFailed(notice.product, notice.reason); break;
    case Notice::Kind::Deliver: Deliver(notice.transactionId); break;
  }
}

void PurchasingService::Deliver(const std::string& transactionId) {
  const LedgerEntry* known = ledger_ ? ledger_->Find(transactionId) : nullptr;
  if (!known || known->state != TransactionState::Delivered) return;
  auto listed = [&transactionId](const std::vector<std::string>& v) {
    return std::find(v.begin(), v.end(), transactionId) != v.end();
  };
  // Already handed to the game and not yet written as completed; a second ProcessPurchase would
  // credit it twice.
  if (listed(awaitingConfirmation_) || listed(completing_)) return;
  const PurchaseArgs args{ProductFor(known->productId, transactionId)};
  const PurchaseAnswer answer = listener_->ProcessPurchase(args);
  // The listener may have recorded other transactions meanwhile: look it up again.
  known = ledger_ ? ledger_->Find(transactionId) : nullptr;
  if (!known || known->state != TransactionState::Delivered) return;
  if (answer == PurchaseAnswer::Pending) {
    // The id is listed only after ProcessPurchase has returned, so ConfirmPendingPurchase finds it
    // from then on, not from within that call.
    awaitingConfirmation_.push_back(transactionId);
    LogInfo("Store: " + known->productId + " (" + transactionId + ") waits for the game to confirm it");
    return;
  }
  // Not written yet: the ledger must not say "completed" before the game's own credit has been
  // saved.
  completing_.push_back(transactionId);
}

void PurchasingService::StoreCompletions() {
  if (completing_.empty() || !ledger_) return;
  for (const std::string& id : completing_) {
    const LedgerEntry* known = ledger_->Find(id);
    if (!known || known->state != TransactionState::Delivered) continue;
    LedgerEntry done = *known;
    done.state = TransactionState::Completed;
    done.updatedMs = NowMs();
    if (!ledger_->Record(done))
      LogError("Store: completion of " + id + " not stored; it will be delivered again at the next start");
  }
  // Cleared even when a write failed, so it is not retried in this run; the entry stays
  // "delivered" and is handed out again after the next start.
  completing_.clear();
}

void PurchasingService::ConfirmPendingPurchase(const Product& product) {
  auto matches = [this, &product](const std::string& id) {
    // A transaction id decides alone. Without one the product id is compared and the oldest match
    // wins: with t1 and then t2 waiting for the same product, t1 is confirmed first.
    if (!product.transactionId.empty()) return id == product.transactionId;
    const LedgerEntry* e = ledger_ ? ledger_->Find(id) : nullptr;
    return e && e->productId == product.definition.id;
  };
  auto it = std::find_if(awaitingConfirmation_.begin(), awaitingConfirmation_.end(), matches);
  if (it == awaitingConfirmation_.end()) {
    LogWarning("Store: no purchase of " + product.definition.id + " waits for confirmation");
    return;
  }
  // Copied before the erase, which invalidates the iterator. From here the purchase takes the same
  // path as one answered Complete.
  completing_.push_back(*it);
  awaitingConfirmation_.erase(it);
}

// Never fails: an id that is not for sale yields a product holding just that id, so a failure
// notice can still name what was asked for.
Product PurchasingService::ProductFor(std::string_view id, std::string_view transactionId) const {
  Product p;
  if (const Product* known = products_.WithId(id))
    p = *known;
  else
    p.definition.id = std::string(id);
  p.transactionId = std::string(transactionId);
  return p;
}

bool PurchasingService::IsRegistered(std::string_view id) const {
  return std::any_of(registered_.begin(), registered_.end(), [id](const ProductDefinition& d) { return d.id == id; });
}

// Pending entries are not counted, as asking_ covers the open question. A delivered one blocks its
// product until the completion is stored, so buying again in the frame of the credit is refused.
bool PurchasingService::HasUnfinished(std::string_view productId) const {
  if (!ledger_) return false;
  const auto& all = ledger_->Entries();
  return std::any_of(all.begin(), all.end(), [productId](const LedgerEntry& e) {
    return e.productId == productId && e.state == TransactionState::Delivered;
  });
}

}  // namespace engine
