#include "engine/storage/preference_store.h"

#include <cstdlib>

#include <sqlite3.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

// Journal mode: WAL. A commit appends to the log, so a frame's batch costs one
// small write and no fsync (synchronous=NORMAL), and a killed process never loses a
// committed transaction: the bytes are already in the kernel. A power cut can at
// worst drop the last unsynced commits, never corrupt the file. A durable write
// commits with synchronous=FULL (the log is fsynced), which also makes every
// earlier commit durable. The rollback journal would need a journal file created
// and deleted, plus syncs, on every batch.
//
// Threads: the caller's thread owns the values and the pending set; the writer
// thread owns the connection. They meet under one mutex, where the caller leaves
// its pending set (merged into the queued batch if the writer has not taken that
// yet), asks for durability, and collects what the writer has to log and the map
// nodes it has finished with (so a steady game allocates nothing for its writes).
// The writer logs nothing itself: the caller's thread logs its messages.
//
// Layout: one table, the key as a BLOB so any bytes compare exactly, the value
// column without a declared type so SQLite keeps integers as INTEGER and texts as
// TEXT (a declared type would give it an affinity that turns "12" into 12).

namespace engine {
namespace {

using Value = std::variant<int, std::string>;
using Clock = std::chrono::steady_clock;

constexpr int kBusyTimeoutMs = 50;
// A store without a file retries opening it at most this often from HandOver().
constexpr auto kReopenInterval = std::chrono::seconds(1);
// A write that failed is tried again after this long, or at once for a caller
// that waits on it.
constexpr auto kRetryInterval = std::chrono::milliseconds(250);

constexpr const char* kCreateTable = "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

enum class OpenResult { Ok, Corrupt, Failed };

bool g_memoryOnly = false;

// Writers hold this while they work (SQLite, the file system, the allocator), and
// fork() waits for it: a child must not inherit their locks half taken. The child counts a new
// generation, so it knows the stores it inherited have no writer.
std::mutex& WriterWork() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::atomic<unsigned> g_forkGeneration{0};

void WatchForks() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::pthread_atfork([] { WriterWork().lock(); }, [] { WriterWork().unlock(); },
                     [] {
                       WriterWork().unlock();
                       g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
                     });
  });
}

// Changes not yet committed; nullopt deletes the key. `clear` empties the table
// first.
using Changes = std::map<std::string, std::optional<Value>, std::less<>>;
using ChangeNode = Changes::node_type;
using Loaded = std::map<std::string, Value, std::less<>>;

struct Batch {
  Changes changes;
  bool clear = false;
  [[nodiscard]] bool Empty() const { return !clear && changes.empty(); }
};

void Recycle(Changes& changes, std::vector<ChangeNode>& spare) {
  while (!changes.empty()) spare.push_back(changes.extract(changes.begin()));
}

// The game sets the same few keys over and over: written entries keep their map
// nodes (and key buffers) in `spare` for the next change, which then allocates
// nothing.
void Put(Changes& into, std::string_view key, std::optional<Value> value, std::vector<ChangeNode>& spare) {
  if (auto it = into.find(key); it != into.end()) {
    it->second = std::move(value);
    return;
  }
  if (spare.empty()) {
    into.emplace(std::string(key), std::move(value));
    return;
  }
  ChangeNode node = std::move(spare.back());
  spare.pop_back();
  node.key().assign(key);
  node.mapped() = std::move(value);
  into.insert(std::move(node));
}

// Moves `newer` on top of `older`, leaving `newer` empty: its entries win, and its
// clear drops everything older.
void MergeInto(Batch& older, Batch& newer, std::vector<ChangeNode>& spare) {
  if (newer.clear) {
    Recycle(older.changes, spare);
    older.clear = true;
  }
  if (older.changes.empty()) {
    older.changes.swap(newer.changes);
  } else {
    while (!newer.changes.empty()) {
      ChangeNode node = newer.changes.extract(newer.changes.begin());
      if (auto it = older.changes.find(node.key()); it != older.changes.end()) {
        it->second = std::move(node.mapped());
        spare.push_back(std::move(node));
      } else {
        older.changes.insert(std::move(node));
      }
    }
  }
  newer.clear = false;
}

// Log lines a writer leaves for the caller's thread.
using Messages = std::vector<std::pair<LogLevel, std::string>>;

// A problem that repeats on every try is logged once, and so is its end.
struct Reporter {
  std::string lastFailure;
  // True when `message` is news.
  bool Failure(const std::string& message) {
    if (message == lastFailure) return false;
    lastFailure = message;
    return true;
  }
  bool Recovered() {
    if (lastFailure.empty()) return false;
    lastFailure.clear();
    return true;
  }
};

bool IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// SQLite accepts some damaged headers, then refuses the file later or only
// reads it. Returns why the header is unusable, or nothing when it looks sound
// (the rest is SQLite's to judge). An empty file is a new database.
std::optional<std::string> BadHeader(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::nullopt;  // SQLite reports what is wrong with opening it
  unsigned char h[100];
  const std::size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n == 0) return std::nullopt;
  if (n < sizeof h) return "header truncated to " + std::to_string(n) + " bytes";
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return "not an SQLite file";
  // Write and read versions: 1 rollback journal, 2 WAL. A higher write version
  // makes SQLite open the file read-only for good.
  if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
    return "unsupported file format version " + std::to_string(h[18]) + "/" + std::to_string(h[19]);
  const std::uint32_t schemaFormat =
      std::uint32_t(h[44]) << 24 | std::uint32_t(h[45]) << 16 | std::uint32_t(h[46]) << 8 | std::uint32_t(h[47]);
  if (schemaFormat > 4) return "unsupported schema format number " + std::to_string(schemaFormat);
  return std::nullopt;
}

// Steps a statement to the end and resets it. Returns the step's result code.
int Run(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  // Bound texts point into strings that are about to go.
  sqlite3_clear_bindings(s);
  return rc;
}

// An open database and its statements. One thread uses it at a time: the one
// that opens it, then the writer.
struct Connection {
  std::filesystem::path folder;
  std::filesystem::path file;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* syncFull = nullptr;
  sqlite3_stmt* syncNormal = nullptr;
  sqlite3_stmt* checkpoint = nullptr;
  // Commits made with synchronous=NORMAL since the last sync.
  bool unsynced = false;
  // SQLite's message for the last failed write.
  std::string lastError;

  Connection(std::filesystem::path folder_, std::filesystem::path file_)
      : folder(std::move(folder_)), file(std::move(file_)) {}
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Close() {
    for (sqlite3_stmt** s :
         {&begin, &commit, &rollback, &upsert, &remove, &clear, &syncFull, &syncNormal, &checkpoint}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Error(int rc) const {
    std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return m.empty() ? std::string(sqlite3_errstr(rc)) : m;
  }

  bool Prepare(const char* sql, sqlite3_stmt** out, int& rc) {
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    return rc == SQLITE_OK;
  }

  // Runs one statement without parameters; `firstText` receives the first
  // column of the first row.
  int Exec(const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      if (first && firstText) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        *firstText = t ? reinterpret_cast<const char*>(t) : "";
      }
      first = false;
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Checks the prefs table; `missing` when the file has none yet. Reads only.
  OpenResult CheckSchema(std::string& why, bool& missing) {
    sqlite3_stmt* s = nullptr;
    // Names compare as SQLite compares identifiers: "prefS" is the same table.
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, (SELECT count(*) FROM sqlite_master WHERE name = ?1 COLLATE NOCASE)"
                                " FROM sqlite_master WHERE name = ?1 COLLATE NOCASE",
                                -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      why = Error(rc);
      return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    sqlite3_bind_text(s, 1, "prefs", -1, SQLITE_STATIC);
    rc = sqlite3_step(s);
    std::string type;
    int entries = 0;
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      type = t ? reinterpret_cast<const char*>(t) : "";
      entries = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      why = Error(rc);
      return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    if (rc == SQLITE_DONE) {
      missing = true;
      return OpenResult::Ok;
    }
    if (entries > 1) {
      why = "the schema names \"prefs\" " + std::to_string(entries) + " times";
      return OpenResult::Corrupt;
    }
    if (type != "table") {
      why = "\"prefs\" is a " + type + ", not a table";
      return OpenResult::Corrupt;
    }
    // Exactly our two columns: anything else is some other program's table, or
    // one our inserts would fail on.
    rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      why = Error(rc);
      return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    sqlite3_bind_text(s, 1, "prefs", -1, SQLITE_STATIC);
    std::string shape;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
      };
      shape += text(0) + " " + text(1) + " " + std::to_string(sqlite3_column_int(s, 2)) + ";";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
      why = Error(rc);
      return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    if (shape != "key BLOB 1;value  0;") {
      why = "the prefs table has an unexpected layout";
      return OpenResult::Corrupt;
    }
    return OpenResult::Ok;
  }

  // Opens the file and reads every row into `loaded`; warnings go to `notes`.
  OpenResult TryOpen(Loaded& loaded, std::string& why, Messages& notes) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      why = "not a regular file";
      return OpenResult::Corrupt;
    }
    if (auto bad = BadHeader(file)) {
      why = *bad;
      return OpenResult::Corrupt;
    }
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
      why = Error(code);
      return IsCorruption(code) ? OpenResult::Corrupt : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The file is data, not code: no triggers or views calling functions, no
    // writes to the schema through odd pragmas.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    // Checks first, changes after: a file we reject is moved aside as it was.
    // The full check, not quick_check: that one misses keys out of order, and a
    // duplicated key can shadow the value saved last.
    std::string check;
    if ((rc = Exec("PRAGMA integrity_check(1)", &check)) != SQLITE_OK) {
      // The first read parses the schema: an error there is the file's content
      // ("unsupported file format", a schema it cannot read), not the disk.
      if ((rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_FORMAT) {
        why = Error(rc);
        return OpenResult::Corrupt;
      }
      return fail(rc);
    }
    if (check != "ok") {
      why = "integrity check: " + check;
      return OpenResult::Corrupt;
    }
    // Read-only although we may write the file: SQLite refuses to write it.
    if (sqlite3_db_readonly(db, "main") == 1 && ::access(file.c_str(), W_OK) == 0 &&
        ::access(folder.c_str(), W_OK) == 0) {
      why = "SQLite opens it read-only";
      return OpenResult::Corrupt;
    }
    bool missing = false;
    if (OpenResult r = CheckSchema(why, missing); r != OpenResult::Ok) return r;

    // Without WAL (a read-only folder, a file system without shared memory) the
    // values can still be read; writes report their own errors.
    std::string mode;
    rc = Exec("PRAGMA journal_mode=WAL", &mode);
    if (IsCorruption(rc)) return fail(rc);
    if (rc != SQLITE_OK) mode = Error(rc);
    if (mode != "wal")
      notes.emplace_back(LogLevel::Warning, "preferences: " + file.string() + " cannot use WAL (" + mode + ")");
    if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    if (missing && (rc = Exec(kCreateTable)) != SQLITE_OK) return fail(rc);

    if (!Prepare("BEGIN IMMEDIATE", &begin, rc) || !Prepare("COMMIT", &commit, rc) ||
        !Prepare("ROLLBACK", &rollback, rc) ||
        !Prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &upsert, rc) ||
        !Prepare("DELETE FROM prefs WHERE key = ?1", &remove, rc) || !Prepare("DELETE FROM prefs", &clear, rc) ||
        !Prepare("PRAGMA synchronous=FULL", &syncFull, rc) || !Prepare("PRAGMA synchronous=NORMAL", &syncNormal, rc) ||
        !Prepare("PRAGMA wal_checkpoint(PASSIVE)", &checkpoint, rc))
      return fail(rc);

    sqlite3_stmt* s = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr)) != SQLITE_OK) return fail(rc);
    int ignored = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const void* k = sqlite3_column_blob(s, 0);
      const int kn = sqlite3_column_bytes(s, 0);
      std::string key = kn > 0 ? std::string(static_cast<const char*>(k), std::size_t(kn)) : std::string();
      if (loaded.contains(key)) {
        // Only a damaged index holds a key twice; either copy may be stale.
        sqlite3_finalize(s);
        why = "a key is stored twice";
        return OpenResult::Corrupt;
      }
      switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
          const sqlite3_int64 v = sqlite3_column_int64(s, 1);
          if (v < INT_MIN || v > INT_MAX) {
            ++ignored;
            break;
          }
          loaded.insert_or_assign(std::move(key), Value(int(v)));
          break;
        }
        case SQLITE_TEXT: {
          const unsigned char* t = sqlite3_column_text(s, 1);
          const int n = sqlite3_column_bytes(s, 1);
          loaded.insert_or_assign(
              std::move(key), Value(t ? std::string(reinterpret_cast<const char*>(t), std::size_t(n)) : std::string()));
          break;
        }
        default: ++ignored;
      }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return fail(rc);
    if (ignored > 0)
      notes.emplace_back(LogLevel::Warning, "preferences: ignored " + std::to_string(ignored) +
                                                " stored values of an unexpected type in " + file.string());
    return OpenResult::Ok;
  }

  int BindKey(sqlite3_stmt* s, const std::string& key) {
    return sqlite3_bind_blob64(s, 1, key.data(), key.size(), SQLITE_STATIC);
  }

  // One transaction with the whole batch. Returns an SQLite result code.
  int Write(const Batch& batch) {
    int rc = Run(begin);
    if (rc != SQLITE_DONE) return rc;
    if (batch.clear) rc = Run(clear);
    for (auto it = batch.changes.begin(); rc == SQLITE_DONE && it != batch.changes.end(); ++it) {
      const auto& [key, value] = *it;
      sqlite3_stmt* s = value ? upsert : remove;
      rc = BindKey(s, key);
      if (rc == SQLITE_OK && value) {
        if (const int* i = std::get_if<int>(&*value))
          rc = sqlite3_bind_int(s, 2, *i);
        else {
          const std::string& t = std::get<std::string>(*value);
          rc = sqlite3_bind_text64(s, 2, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
      }
      if (rc == SQLITE_OK) rc = Run(s);
    }
    if (rc == SQLITE_DONE) rc = Run(commit);
    if (rc != SQLITE_DONE) {
      lastError = Error(rc);
      if (!sqlite3_get_autocommit(db)) Run(rollback);
      return rc;
    }
    return SQLITE_OK;
  }

  // Makes earlier NORMAL commits durable: a checkpoint syncs the log first.
  int Sync() {
    if (!unsynced) return SQLITE_DONE;
    Run(syncFull);
    const int rc = Run(checkpoint);
    Run(syncNormal);
    if (rc == SQLITE_DONE) unsynced = false;
    return rc;
  }
};

// Renames the file (and its log) to "<file>.corrupt-<time>" so a fresh one can
// start. Returns the new name, or nothing with `err` set.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& err) {
  const std::string base = file.string() + ".corrupt-" + Timestamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);
  std::filesystem::rename(file, target, ec);
  if (ec) {
    err = ec.message();
    return std::nullopt;
  }
  // A stale log would be replayed into the fresh file, so it goes too.
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::filesystem::path side = file.string() + suffix;
    if (!std::filesystem::exists(side, ec)) continue;
    std::filesystem::rename(side, target + suffix, ec);
    if (ec) std::filesystem::remove(side, ec);
  }
  std::filesystem::remove(file.string() + "-shm", ec);
  return std::filesystem::path(target);
}

// Moves a corrupt file aside: a warning in `notes`, or the failure to report.
bool MoveCorruptAside(const std::filesystem::path& file, const std::string& why, Messages& notes,
                      std::string& failure) {
  std::string err;
  if (auto aside = MoveAside(file, err)) {
    notes.emplace_back(LogLevel::Warning, "preferences: " + file.string() + " is corrupt or unreadable (" + why +
                                              "); moved it to " + aside->string() + " and started a fresh store");
    return true;
  }
  failure = "preferences: " + file.string() + " is corrupt or unreadable (" + why + ") and could not be moved aside (" +
            err + "); keeping preferences in memory";
  return false;
}

// Opens the folder's database, moving a corrupt one aside, with its rows in
// `loaded`. Null with `failure` set when it cannot be opened.
std::unique_ptr<Connection> OpenFile(const std::filesystem::path& folder, const std::filesystem::path& file,
                                     Loaded& loaded, Messages& notes, std::string& failure) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto connection = std::make_unique<Connection>(folder, file);
  std::string why;
  OpenResult r = connection->TryOpen(loaded, why, notes);
  if (r == OpenResult::Corrupt) {
    connection->Close();
    if (!MoveCorruptAside(file, why, notes, failure)) return nullptr;
    loaded.clear();
    r = connection->TryOpen(loaded, why, notes);
  }
  if (r != OpenResult::Ok) {
    failure = "preferences: cannot open " + file.string() + " (" + why +
              "); keeping preferences in memory until it can be written";
    return nullptr;
  }
  return connection;
}

// What a forked child inherited and must neither use nor destroy: kept reachable,
// never freed.
void Abandon(void* object) {
  static auto* abandoned = new std::vector<void*>;
  abandoned->push_back(object);
}

void LogAll(Messages& messages) {
  for (const auto& [level, text] : messages) Log(level, text);
  messages.clear();
}

}  // namespace

struct PreferenceStore::Impl {
  std::filesystem::path folder;
  std::filesystem::path file;
  // Never opens a file: handing over and saving only drop the pending set.
  bool memoryOnly = false;
  // The process generation that made this store (see WatchForks).
  unsigned forkGeneration = 0;

  // --- the caller's thread ---
  // What the game sees: the file's content with every later change applied.
  Loaded values;
  // Changes since the last hand-over.
  Batch pending;
  std::vector<ChangeNode> spare;
  std::vector<Loaded::node_type> spareValues;
  // `values` holds the file's content; until then `pending` holds every change.
  bool loaded = false;
  bool saveSoon = false;
  // The folder is gone: nothing is written back.
  bool discarded = false;
  Clock::time_point nextOpenAttempt{};
  Reporter openReport;
  Messages toLog;

  // --- shared, under `mutex` ---
  std::mutex mutex;
  std::condition_variable wake;  // the writer waits on it
  std::condition_variable done;  // callers waiting for the writer
  // Handed over, not yet taken by the writer.
  Batch queued;
  // Nodes the writer has written, for `spare`.
  std::vector<ChangeNode> returned;
  Messages messages;
  // Tickets: a hand-over or a waiting caller takes the next one; the writer marks
  // the newest ticket its attempt covered as written or failed.
  std::uint64_t submitted = 0;
  std::uint64_t written = 0;
  std::uint64_t writeFailed = 0;
  std::uint64_t durableWanted = 0;
  std::uint64_t durableDone = 0;
  std::uint64_t durableFailed = 0;
  // A caller waits: a failed write is tried again without delay.
  bool urgent = false;
  bool failing = false;
  bool stop = false;
  bool running = false;
  // The writer lost its file to corruption and waits for everything the game
  // knows, to write into a fresh one.
  bool snapshotWanted = false;
  Clock::time_point retryAt{};
  // Messages or a snapshot wanted: the next hand-over looks even without changes.
  std::atomic<bool> attention{false};
  std::atomic<bool> connected{false};

  // --- the writer thread (the connection moves here once open) ---
  std::unique_ptr<Connection> connection;
  Batch inFlight;
  Reporter writeReport;
  Messages outbox;
  std::thread writer;

  [[nodiscard]] bool Inherited() const { return forkGeneration != g_forkGeneration.load(std::memory_order_relaxed); }

  // --- the caller's thread ---

  void Set(std::string_view key, std::optional<Value> value) { Put(pending.changes, key, std::move(value), spare); }

  // Room for a few keys that play stores for the first time (a booster won, a
  // level's cherry spins), so that frame allocates nothing either.
  void MakeRoom() {
    constexpr int kKeys = 16;
    constexpr std::size_t kKeyLength = 32;
    Loaded made;
    Changes changes;
    for (int i = 0; i < kKeys; ++i) {
      std::string key(1, char('a' + i));
      key.reserve(kKeyLength);
      made.emplace(key, 0);
      changes.emplace(std::move(key), std::nullopt);
    }
    while (!made.empty()) {
      spareValues.push_back(made.extract(made.begin()));
      spareValues.back().key().reserve(kKeyLength);
    }
    Recycle(changes, spare);
  }

  // Opens the file from the caller's thread while there is no writer yet; on
  // success `values` becomes the file's content with the pending changes on top
  // and the writer starts.
  bool OpenHere(bool now) {
    if (!now && Clock::now() < nextOpenAttempt) return false;
    Loaded content;
    Messages notes;
    std::string failure;
    std::unique_ptr<Connection> opened = OpenFile(folder, file, content, notes, failure);
    LogAll(notes);
    if (!opened) {
      if (openReport.Failure(failure)) LogError(failure);
      nextOpenAttempt = Clock::now() + kReopenInterval;
      return false;
    }
    if (pending.clear) content.clear();
    for (auto& [key, value] : pending.changes) {
      if (value)
        content.insert_or_assign(key, *value);
      else
        content.erase(key);
    }
    values = std::move(content);
    loaded = true;
    if (openReport.Recovered()) LogInfo("preferences: writing " + file.string() + " works again");
    connection = std::move(opened);
    connected = true;
    WatchForks();
    writer = std::thread([this] { WriterLoop(); });
    // A thread still starting allocates outside WriterWork: a fork then would
    // leave the child with the allocator's lock taken.
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return running; });
    return true;
  }

  // Under `mutex`: leaves the pending set (or everything, when the writer asks)
  // for the writer and collects what it left.
  void PassLocked(bool durable) {
    attention.store(false, std::memory_order_relaxed);
    if (!messages.empty()) toLog.swap(messages);
    if (snapshotWanted) {
      snapshotWanted = false;
      Recycle(queued.changes, spare);
      Recycle(pending.changes, spare);
      pending.clear = false;
      queued.clear = true;
      for (const auto& [key, value] : values) Put(queued.changes, key, value, spare);
      ++submitted;
    } else if (!pending.Empty()) {
      MergeInto(queued, pending, spare);
      ++submitted;
    }
    if (durable) ++durableWanted;
    for (ChangeNode& node : returned) spare.push_back(std::move(node));
    returned.clear();
  }

  void HandOver() {
    if (memoryOnly) {
      Drop();
      return;
    }
    if (!writer.joinable() && (pending.Empty() || !OpenHere(false))) return;
    if (pending.Empty() && !saveSoon && !attention.load(std::memory_order_relaxed)) return;
    {
      std::lock_guard lock(mutex);
      PassLocked(saveSoon);
    }
    saveSoon = false;
    wake.notify_one();
    LogAll(toLog);
  }

  // Hands over and waits for the writer: until committed, or durable.
  bool Wait(bool durable) {
    if (memoryOnly) {
      Drop();
      return true;
    }
    if (!writer.joinable()) {
      if (pending.Empty()) return true;
      // Flush, like the frame, tries to open the file at most once a second.
      if (!OpenHere(durable)) return false;
    }
    std::unique_lock lock(mutex);
    PassLocked(durable || saveSoon);
    saveSoon = false;
    const std::uint64_t ticket = ++submitted;
    const std::uint64_t durableTicket = durableWanted;
    const auto settled = [&] {
      return durable ? durableDone >= durableTicket || durableFailed >= durableTicket
                     : written >= ticket || writeFailed >= ticket;
    };
    urgent = true;
    wake.notify_one();
    while (!settled()) {
      if (snapshotWanted) {
        PassLocked(false);
        urgent = true;
        wake.notify_one();
        continue;
      }
      done.wait(lock);
    }
    const bool ok = durable ? durableDone >= durableTicket : written >= ticket;
    if (!messages.empty()) toLog.swap(messages);
    attention.store(false, std::memory_order_relaxed);
    lock.unlock();
    LogAll(toLog);
    return ok;
  }

  void Drop() {
    Recycle(pending.changes, spare);
    pending.clear = false;
    saveSoon = false;
  }

  // Forgets unwritten changes (the folder is gone) and stops the writer.
  void Discard() {
    discarded = true;
    Drop();
    if (!writer.joinable()) return;
    std::lock_guard lock(mutex);
    Recycle(queued.changes, spare);
    queued.clear = false;
    stop = true;
  }

  void StopWriter() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_one();
    writer.join();
    if (!messages.empty()) toLog.swap(messages);
    LogAll(toLog);
  }

  // --- the writer thread ---

  // Under `mutex`.
  [[nodiscard]] bool HasWorkLocked() const {
    if (!connection && !queued.clear) return false;  // waits for the snapshot
    return !queued.Empty() || durableWanted > durableDone || submitted > std::max(written, writeFailed);
  }

  void WriterLoop() {
    std::unique_lock lock(mutex);
    running = true;
    done.notify_all();
    for (;;) {
      if (stop) break;
      if (!HasWorkLocked()) {
        wake.wait(lock);
        continue;
      }
      if (failing && !urgent && Clock::now() < retryAt) {
        wake.wait_until(lock, retryAt);
        continue;
      }
      urgent = false;
      std::swap(inFlight, queued);
      const bool durable = durableWanted > durableDone;
      const std::uint64_t ticket = submitted;
      const std::uint64_t durableTicket = durableWanted;
      lock.unlock();
      // Held until the results are posted: they allocate too.
      std::unique_lock work(WriterWork());
      const Outcome outcome = Attempt(durable);
      lock.lock();
      switch (outcome) {
        case Outcome::Written:
          Recycle(inFlight.changes, returned);
          inFlight.clear = false;
          written = ticket;
          if (durable) durableDone = durableTicket;
          failing = false;
          break;
        case Outcome::Failed:
          // Back in the queue, under what was handed over meanwhile.
          MergeInto(inFlight, queued, returned);
          std::swap(inFlight, queued);
          writeFailed = ticket;
          if (durable) durableFailed = durableTicket;
          failing = true;
          retryAt = Clock::now() + kRetryInterval;
          break;
        case Outcome::Lost:
          // Everything the game knows goes into the fresh file instead.
          Recycle(inFlight.changes, returned);
          inFlight.clear = false;
          Recycle(queued.changes, returned);
          queued.clear = false;
          snapshotWanted = true;
          attention.store(true, std::memory_order_relaxed);
          failing = false;
          break;
      }
      if (!outbox.empty()) {
        for (auto& message : outbox) messages.push_back(std::move(message));
        outbox.clear();
        attention.store(true, std::memory_order_relaxed);
      }
      done.notify_all();
      work.unlock();
    }
    lock.unlock();
    std::lock_guard work(WriterWork());
    connection.reset();
  }

  enum class Outcome { Written, Failed, Lost };

  void ReportWriteFailure(const std::string& message) {
    if (writeReport.Failure(message)) outbox.emplace_back(LogLevel::Error, message);
  }

  Outcome Attempt(bool durable) {
    if (!connection) {
      // A snapshot after corruption: into a fresh file.
      Loaded ignored;
      std::string failure;
      connection = OpenFile(folder, file, ignored, outbox, failure);
      if (!connection) {
        ReportWriteFailure(failure);
        return Outcome::Failed;
      }
      connected = true;
    }
    Connection& c = *connection;
    if (inFlight.Empty()) {
      if (!durable) return Outcome::Written;
      if (const int rc = c.Sync(); rc != SQLITE_DONE) {
        ReportWriteFailure("preferences: cannot sync " + file.string() + " (" + c.Error(rc) + ")");
        return Outcome::Failed;
      }
      return Outcome::Written;
    }
    if (durable) Run(c.syncFull);
    const int rc = c.Write(inFlight);
    if (durable) Run(c.syncNormal);
    if (rc != SQLITE_OK && IsCorruption(rc)) {
      // The file went bad under us: a fresh one gets everything the game knows.
      const std::string why = c.lastError;
      connection.reset();
      connected = false;
      std::string failure;
      if (!MoveCorruptAside(file, why, outbox, failure)) ReportWriteFailure(failure);
      return Outcome::Lost;
    }
    if (rc != SQLITE_OK) {
      ReportWriteFailure("preferences: cannot write " + file.string() + " (" + c.lastError +
                         "); the changes stay in memory for the next try");
      return Outcome::Failed;
    }
    c.unsynced = !durable;
    if (writeReport.Recovered())
      outbox.emplace_back(LogLevel::Info, "preferences: writing " + file.string() + " works again");
    return Outcome::Written;
  }
};

PreferenceStore::PreferenceStore(std::filesystem::path folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
  impl_->file = impl_->folder / kFileName;
  impl_->memoryOnly = g_memoryOnly;
  impl_->forkGeneration = g_forkGeneration.load(std::memory_order_relaxed);
  impl_->MakeRoom();
  if (!impl_->memoryOnly) impl_->OpenHere(true);
}

PreferenceStore::~PreferenceStore() {
  if (impl_->Inherited()) {
    // Its writer and its lock state stayed in the parent: leave it untouched.
    Abandon(impl_.release());
    return;
  }
  if (!impl_->discarded) impl_->Wait(true);
  impl_->StopWriter();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

namespace {

template <typename Impl>
void Store(Loaded& values, Impl& impl, std::string_view key, Value value) {
  auto it = values.find(key);
  if (it != values.end() && it->second == value) return;
  if (it != values.end()) {
    it->second = value;
  } else if (!impl.spareValues.empty()) {
    Loaded::node_type node = std::move(impl.spareValues.back());
    impl.spareValues.pop_back();
    node.key().assign(key);
    node.mapped() = value;
    values.insert(std::move(node));
  } else {
    values.emplace(std::string(key), value);
  }
  impl.Set(key, std::optional<Value>(std::move(value)));
}

}  // namespace

void PreferenceStore::SetInt(std::string_view key, int value) { Store(impl_->values, *impl_, key, Value(value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Store(impl_->values, *impl_, key, Value(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.contains(key); }

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    impl_->spareValues.push_back(impl_->values.extract(it));
  else if (impl_->loaded)
    return;  // absent in memory means absent in the file too
  impl_->Set(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
  impl_->values.clear();
  Recycle(impl_->pending.changes, impl_->spare);
  impl_->pending.clear = true;
}

void PreferenceStore::HandOver() { impl_->HandOver(); }

void PreferenceStore::SaveSoon() { impl_->saveSoon = true; }

bool PreferenceStore::Flush() { return impl_->Wait(false); }

bool PreferenceStore::Save() { return impl_->Wait(true); }

const std::filesystem::path& PreferenceStore::Folder() const { return impl_->folder; }

bool PreferenceStore::IsBackedByFile() const { return impl_->writer.joinable() && impl_->connected; }

namespace {

// Never destroyed: at exit the log may already be gone. The app saves through
// CloseInstance(); without it at most the last moments' writes are lost.
std::unique_ptr<PreferenceStore>& Global() {
  static auto* store = new std::unique_ptr<PreferenceStore>();
  return *store;
}

}  // namespace

PreferenceStore& PreferenceStore::Instance() {
  auto& global = Global();
  // A forked child leaves the parent's store alone and opens its own.
  if (global && global->impl_->Inherited()) Abandon(global.release());
  // Resolving the folder allocates, and the game reads settings on every sound it
  // plays: only resolve again when the folder's inputs changed.
  static std::string lastEnv;
  static bool lastEnvSet = false;
  static std::uint64_t lastSetCount = 0;
  const char* env = std::getenv("TESSEL_DATA_DIR");
  const bool envSet = env && *env;
  const bool sameInputs = envSet == lastEnvSet && (!envSet || lastEnv == env) && DataFolder::SetCount() == lastSetCount;
  if (global && sameInputs) return *global;
  lastEnvSet = envSet;
  lastEnv = envSet ? env : "";
  lastSetCount = DataFolder::SetCount();
  if (global) {
    const std::filesystem::path folder = DataFolder::Resolve();
    if (global->Folder() != folder) {
      // A finished test removes its folder; there is nothing to write back then.
      std::error_code ec;
      if (!std::filesystem::exists(global->Folder(), ec)) global->impl_->Discard();
      global.reset();
    }
  }
  if (!global) global = std::make_unique<PreferenceStore>(DataFolder::Get());
  return *global;
}

void PreferenceStore::FlushInstance() {
  auto& global = Global();
  if (global && global->impl_->Inherited()) Abandon(global.release());
  if (global) global->HandOver();
}

void PreferenceStore::CloseInstance() { Global().reset(); }

void PreferenceStore::SetMemoryOnly(bool memoryOnly) { g_memoryOnly = memoryOnly; }

}  // namespace engine
