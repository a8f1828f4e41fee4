// The player's side of a local purchase: the service asks, the confirmation answers
// buy, cancel or a chosen failure reason, at once or on a later frame.
//
// Two implementations: ScriptedPurchaseConfirmation (below; tests, the simulator and
// the TESSEL_STORE_ANSWER setting) and PurchaseSheet (purchase_sheet.h; in the game).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/purchasing/purchasing.h"

namespace engine {

struct PurchaseDecision {
  bool buy = false;
  PurchaseFailureReason reason = PurchaseFailureReason::UserCancelled;  // when not bought

  [[nodiscard]] static PurchaseDecision Buy() { return {true, PurchaseFailureReason::Unknown}; }
  [[nodiscard]] static PurchaseDecision Cancel() { return {false, PurchaseFailureReason::UserCancelled}; }
  [[nodiscard]] static PurchaseDecision Fail(PurchaseFailureReason r) { return {false, r}; }
  // "Buy", "Cancel" or a failure reason's member name.
  [[nodiscard]] static std::optional<PurchaseDecision> Parse(std::string_view text);
  bool operator==(const PurchaseDecision&) const = default;
};

struct PurchaseRequest {
  std::string transactionId;
  Product product;
};

class PurchaseConfirmation {
 public:
  using Answer = std::function<void(PurchaseDecision)>;
  virtual ~PurchaseConfirmation() = default;
  // Shows the request. `answer` may be called at once or later, from the frame loop;
  // calls after the first, or after the service is gone, are ignored.
  virtual void Ask(const PurchaseRequest& request, Answer answer) = 0;
  // The service no longer wants this answer (it is being destroyed).
  virtual void Withdraw(const std::string& /*transactionId*/) {}
};

// Answers from a script: each request takes the next queued decision at once, or
// the default decision when one is set; otherwise it waits until AnswerOldest() is called.
class ScriptedPurchaseConfirmation final : public PurchaseConfirmation {
 public:
  void Queue(PurchaseDecision decision) { script_.push_back(decision); }
  void SetDefault(std::optional<PurchaseDecision> decision) { default_ = decision; }

  // Answers the oldest waiting request; false when none waits.
  bool AnswerOldest(PurchaseDecision decision);
  [[nodiscard]] std::size_t WaitingCount() const { return waiting_.size(); }
  [[nodiscard]] const PurchaseRequest* Oldest() const { return waiting_.empty() ? nullptr : &waiting_.front().request; }
  // Every request seen, in order.
  [[nodiscard]] const std::deque<PurchaseRequest>& Asked() const { return asked_; }

  void Ask(const PurchaseRequest& request, Answer answer) override;
  void Withdraw(const std::string& transactionId) override;

 private:
  struct Waiting {
    PurchaseRequest request;
    Answer answer;
  };
  std::deque<PurchaseDecision> script_;
  std::optional<PurchaseDecision> default_;
  std::deque<Waiting> waiting_;
  std::deque<PurchaseRequest> asked_;
};

}  // namespace engine
