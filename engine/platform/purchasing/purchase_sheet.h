// The in-game confirmation sheet of the local store: a canvas over everything with
// the product's title and price, Buy, Cancel, and one button per other failure
// reason, so every outcome of a purchase can be tried by hand.
//
// Object names (for tests and screenshots): canvas "PurchaseSheet", under it
// "Shade" and "Panel"; in the panel "Title", "Product", "Price", "Note", buttons
// "Buy", "Cancel" and "Fail<ReasonName>" (e.g. "FailPaymentDeclined"), each with a
// "Label" text.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/platform/purchasing/purchase_confirmation.h"

namespace engine {

class World;

class PurchaseSheet final : public PurchaseConfirmation {
 public:
  static constexpr int kSortOrder = 30000;  // above every game canvas

  PurchaseSheet() = default;
  // Takes the sheet down without answering.
  ~PurchaseSheet() override;
  PurchaseSheet(const PurchaseSheet&) = delete;
  PurchaseSheet& operator=(const PurchaseSheet&) = delete;

  // Builds the sheet in the current world; it stays across scene loads. A sheet
  // that is destroyed unanswered (the world goes away) answers Cancel.
  void Ask(const PurchaseRequest& request, Answer answer) override;
  void Withdraw(const std::string& transactionId) override;

  [[nodiscard]] bool IsShowing() const;

 private:
  void TakeDown();

  World* world_ = nullptr;
  ObjectHandle sheet_{};
  std::string transactionId_;
};

}  // namespace engine
