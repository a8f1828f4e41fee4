// The purchase ledger: whatever is in the file, it opens or refuses, and what it
// records is read back after a reopen.
#include "engine/platform/purchasing/purchase_ledger.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto& folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / engine::PurchaseLedger::kFileName, data, size);
  engine::LedgerEntry entry;
  entry.id = "fuzz-transaction";
  entry.productId = "com.tessel.quillmoor.coins1";
  entry.state = engine::TransactionState::Delivered;
  {
    engine::PurchaseLedger ledger(folder);
    if (!ledger.Open()) return 0;
    for (const engine::LedgerEntry& e : ledger.Entries())
      if (ledger.Find(e.id) == nullptr) std::abort();
    if (!ledger.Record(entry)) return 0;
  }
  engine::PurchaseLedger reopened(folder);
  if (!reopened.Open()) std::abort();
  const engine::LedgerEntry* back = reopened.Find(entry.id);
  if (back == nullptr || back->state != engine::TransactionState::Delivered) std::abort();
  return 0;
}
