/*
 * Keeps the store's transactions in memory and in an append-only text file with one JSON record
 * per line. Open takes the lock, replays the file through Read, ParseLine and Apply, rewrites it
 * if it needs tidying, and only then opens the descriptor that Record appends to. Record uses the
 * same Apply, so live changes and replayed lines follow one rule: a final entry stays as it is.
 * The lock sits on a file and descriptor of its own, so replacing the ledger file does not give it
 * up.
 */
#include "engine/platform/purchasing/purchase_ledger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/durable_file.h"

namespace engine {
namespace {

constexpr const char* kLockFile = "purchase_ledger.lock";
constexpr std::size_t kMaxLineBytes = 4096;
// Counted in bytes, not characters, so text with accented letters reaches the limit sooner.
constexpr std::size_t kMaxTextLength = 200;
constexpr int kMaxDamageLogLines = 5;
// Indexed by TransactionState, so the order must match the enum: "delivered" at index 1 is
// Delivered. The file stores these names, so after renaming one, older lines that use it would
// count as damaged.
constexpr const char* kStateNames[] = {"pending", "delivered", "completed", "failed"};

using DurableFile::SyncFolder;
using DurableFile::WriteAll;

std::optional<TransactionState> ParseState(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kStateNames); ++i)
    if (name == kStateNames[i]) return static_cast<TransactionState>(i);
  return std::nullopt;
}

std::string Serialize(const LedgerEntry& e) {
  nlohmann::ordered_json j;
  j["tx"] = e.id;
  j["product"] = e.productId;
  j["state"] = ToString(e.state);
  j["created_ms"] = e.createdMs;
  j["updated_ms"] = e.updatedMs;
  j["priceCents"] = e.priceCents;
  j["currency"] = e.currency;
  // A failed entry without a reason is written as "Unknown"; a reason on an entry in any other
  // state is not written.
  if (e.state == TransactionState::Failed) j["reason"] = ToString(e.reason.value_or(PurchaseFailureReason::Unknown));
  return j.dump();
}

bool IsText(const nlohmann::json& j, const char* key, bool allowEmpty) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  const auto& s = it->get_ref<const std::string&>();
  return (allowEmpty || !s.empty()) && s.size() <= kMaxTextLength;
}

bool IsInteger(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer();
}

std::optional<LedgerEntry> ParseLine(std::string_view line) {
  if (line.size() > kMaxLineBytes) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, so a half-written line
  // yields nullopt instead of a throw.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // Types are checked before the reads below because get and get_ref throw on a mismatch, and one
  // bad line would then stop the whole replay. Only the currency may be empty.
  if (!IsText(j, "tx", false) || !IsText(j, "product", false) || !IsText(j, "state", false) ||
      !IsText(j, "currency", true) || !IsInteger(j, "created_ms") || !IsInteger(j, "updated_ms") ||
      !IsInteger(j, "priceCents"))
    return std::nullopt;
  auto state = ParseState(j["state"].get_ref<const std::string&>());
  if (!state) return std::nullopt;
  LedgerEntry e;
  e.id = j["tx"].get<std::string>();
  e.productId = j["product"].get<std::string>();
  e.state = *state;
  e.createdMs = j["created_ms"].get<std::int64_t>();
  e.updatedMs = j["updated_ms"].get<std::int64_t>();
  e.priceCents = j["priceCents"].get<std::int64_t>();
  e.currency = j["currency"].get<std::string>();
  if (e.state == TransactionState::Failed) {
    auto it = j.find("reason");
    if (it != j.end() && it->is_string()) e.reason = ParsePurchaseFailureReason(it->get_ref<const std::string&>());
    // A missing or unrecognised reason does not make the line damaged; every failed entry read
    // from the file ends up with a reason.
    if (!e.reason) e.reason = PurchaseFailureReason::Unknown;
  }
  return e;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::Now().time_since_epoch()).count();
}

}  // namespace

const char* ToString(TransactionState state) {
  const auto i = static_cast<std::size_t>(state);
  return i < std::size(kStateNames) ? kStateNames[i] : "failed";
}

PurchaseLedger::PurchaseLedger(std::filesystem::path folder) : folder_(std::move(folder)), path_(folder_ / kFileName) {}

PurchaseLedger::~PurchaseLedger() {
  if (fd_ >= 0) ::close(fd_);
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

bool PurchaseLedger::Open() {
  if (IsOpen()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    LogError("Store: cannot create " + folder_.string() + ": " + ec.message());
    return false;
  }
  // The lock is kept when a later step of Open fails, so a retry arrives here with lockFd_ already
  // set and must not lock again through a second descriptor.
  if (lockFd_ < 0) {
    // The lock file's presence means nothing by itself; only the flock on it counts. The kernel
    // drops that when the process ends, so a crash leaves no stale lock. O_CLOEXEC stops a program
    // started by exec from inheriting the descriptor and keeping the lock alive.
    lockFd_ = ::open((folder_ / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
      LogError("Store: cannot open the ledger lock in " + folder_.string() + ": " + std::strerror(errno));
      return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
      LogError("Store: another running game uses the ledger in " + folder_.string());
      ::close(lockFd_);
      lockFd_ = -1;
      return false;
    }
  }

  std::string content;
  const bool existed = std::filesystem::exists(path_, ec);
  if (existed) {
    if (!std::filesystem::is_regular_file(path_, ec)) {
      LogError("Store: " + path_.string() + " is not a file; purchases are unavailable");
      return false;
    }
    std::optional<std::string> read = DurableFile::ReadAll(path_);
    if (!read) {
      LogError("Store: cannot read " + path_.string() + "; purchases are unavailable");
      return false;
    }
    content = std::move(*read);
  }

  // Open may run again after a failure, so the replay starts from nothing and the damage count
  // covers this reading only.
  entries_.clear();
  damagedLines_ = 0;
  std::size_t lines = 0;
  Read(content, lines);
  const bool cutShort = !content.empty() && content.back() != '\n';
  bool tidy = true;
  if (damagedLines_ > 0) {
    if (SaveDamagedCopy(content)) tidy = Rewrite();
    // Without a copy the damaged lines stay in place, skipped again next time.
  } else if (lines != entries_.size() || cutShort) {
    // More lines than entries means some are superseded or blank: pending, delivered and completed
    // for one purchase are 3 lines but 1 entry, so the file shrinks to 1 line.
    tidy = Rewrite();
  }
  if (!tidy) LogWarning("Store: could not tidy " + path_.string() + "; appending to it as it is");

  if (fd_ < 0) {
    fd_ = DurableFile::OpenForAppend(path_);
    if (fd_ < 0) {
      LogError("Store: cannot open " + path_.string() + " (" + std::strerror(errno) + "); purchases are unavailable");
      return false;
    }
    // A new file's name lives in its folder, so without this a power cut could lose the file even
    // though its records were synced.
    if (!existed) SyncFolder(folder_);
    if (cutShort && !tidy && !WriteAll(fd_, "\n")) {  // keep the next record off the cut line
      ::close(fd_);
      fd_ = -1;
      return false;
    }
  }
  return true;
}

void PurchaseLedger::Read(const std::string& content, std::size_t& lines) {
  DurableFile::ForEachLine(content, [&](std::string_view line, std::size_t lineNumber) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (!line.empty()) ++lines;  // whitespace only: tidied away
      return;
    }
    ++lines;
    if (std::optional<LedgerEntry> e = ParseLine(line)) {
      Apply(std::move(*e));
      return;
    }
    // With 8 damaged lines, the first 5 are logged one by one and the other 3 only add to the
    // total.
    if (int(damagedLines_) < kMaxDamageLogLines)
      LogWarning("Store: skipped damaged line " + std::to_string(lineNumber) + " of " + path_.string());
    ++damagedLines_;
  });
}

// Replaces in place, so an entry keeps the position of its first record whatever happens to it
// later.
void PurchaseLedger::Apply(LedgerEntry entry) {
  for (LedgerEntry& e : entries_) {
    if (e.id != entry.id) continue;
    if (!e.IsFinal()) e = std::move(entry);  // completed and failed never come back
    return;
  }
  entries_.push_back(std::move(entry));
}

bool PurchaseLedger::SaveDamagedCopy(const std::string& content) {
  std::filesystem::path aside = folder_ / ("purchase_ledger.damaged-" + std::to_string(NowMs()) + ".jsonl");
  const bool ok = DurableFile::WriteNew(aside, content);
  if (!ok) {
    LogError("Store: " + std::to_string(damagedLines_) + " damaged lines in " + path_.string() +
             "; could not copy it aside, so it is left as it is");
    return false;
  }
  LogWarning("Store: " + std::to_string(damagedLines_) + " damaged lines in " + path_.string() + "; moved aside to " +
             aside.filename().string() + ", " + std::to_string(entries_.size()) + " intact transactions kept");
  return true;
}

// Replaces the file with the records in memory: write aside, sync, rename over.
bool PurchaseLedger::Rewrite() {
  std::string data;
  for (const LedgerEntry& e : entries_) data += Serialize(e) + "\n";
  if (!DurableFile::Replace(path_, data)) return false;
  if (fd_ >= 0) {  // the old descriptor points at the replaced file
    ::close(fd_);
    fd_ = -1;
  }
  return true;
}

bool PurchaseLedger::Record(const LedgerEntry& entry) {
  // Checked here as well as in Apply, so a refused change is never appended to the file. Repeating
  // the same final state is refused too.
  if (const LedgerEntry* known = Find(entry.id); known && known->IsFinal()) {
    LogWarning("Store: transaction " + entry.id + " is already " + ToString(known->state) + "; not changed");
    return false;
  }
  Apply(entry);
  if (fd_ < 0) return false;
  // One write per record: a kill cannot leave half of it behind a later record.
  const std::string line = Serialize(entry) + "\n";
  // The write alone only reaches the system's cache; fdatasync waits until the data is on the
  // disk.
  if (!WriteAll(fd_, line) || ::fdatasync(fd_) != 0) {
    LogError("Store: cannot write " + path_.string() + " (" + std::strerror(errno) + ")");
    return false;
  }
  return true;
}

// The pointer leads into entries_, so it must not be kept across a Record with a new id or another
// Open: either can move or drop the entries.
const LedgerEntry* PurchaseLedger::Find(std::string_view id) const {
  for (const LedgerEntry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace engine
