// The local store's record of every transaction, in <folder>/purchase_ledger.jsonl.
//
// One JSON object per line, each the whole transaction at one moment:
//   {"tx":"6f1c…","product":"com.example.coins1","state":"delivered",
//    "created_ms":1714564800250,"updated_ms":1714564803000,"priceCents":99,"currency":"EUR"}
// ("reason" is added to failed ones). A change appends a line and syncs it to disk
// before the call returns, so a transaction recorded as delivered survives a kill
// of the process the moment after. Reading keeps the last line of each transaction,
// except that completed and failed are final: no later line can bring one back.
//
// States: pending (the player is asked) → delivered (paid, handed to the game) →
// completed (the game credited it), or pending → failed.
//
// Damage: a line that is not a valid record is skipped; the whole file is first
// copied aside to purchase_ledger.damaged-<epoch ms>.jsonl with a log line, then
// the intact records are written back (write aside, sync, rename). Line by line,
// so damage to one record loses no other.
//
// A lock file keeps a second running game from using the same ledger.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/purchasing/purchasing.h"

namespace engine {

enum class TransactionState { Pending, Delivered, Completed, Failed };
[[nodiscard]] const char* ToString(TransactionState state);

struct LedgerEntry {
  std::string id;
  std::string productId;
  TransactionState state = TransactionState::Pending;
  std::int64_t createdMs = 0;
  std::int64_t updatedMs = 0;
  std::int64_t priceCents = 0;
  std::string currency;
  std::optional<PurchaseFailureReason> reason;  // failed only

  [[nodiscard]] bool IsFinal() const {
    return state == TransactionState::Completed || state == TransactionState::Failed;
  }
};

class PurchaseLedger {
 public:
  static constexpr const char* kFileName = "purchase_ledger.jsonl";

  explicit PurchaseLedger(std::filesystem::path folder);
  ~PurchaseLedger();
  PurchaseLedger(const PurchaseLedger&) = delete;
  PurchaseLedger& operator=(const PurchaseLedger&) = delete;

  // Locks, reads and tidies the file. False (with a log line) when the ledger cannot
  // be used: folder or file not writable, or another game holds the lock.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

  // Stores the entry (new or changed) and syncs it. False when it could not be
  // written durably; memory then still holds the change.
  [[nodiscard]] bool Record(const LedgerEntry& entry);

  [[nodiscard]] const LedgerEntry* Find(std::string_view id) const;
  // In the order the transactions were first recorded.
  [[nodiscard]] const std::vector<LedgerEntry>& Entries() const { return entries_; }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Lines skipped as damaged when the file was opened.
  [[nodiscard]] std::size_t DamagedLines() const { return damagedLines_; }

 private:
  void Read(const std::string& content, std::size_t& lines);
  void Apply(LedgerEntry entry);
  bool Rewrite();
  bool SaveDamagedCopy(const std::string& content);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::vector<LedgerEntry> entries_;
  int fd_ = -1;
  int lockFd_ = -1;
  std::size_t damagedLines_ = 0;
};

}  // namespace engine
