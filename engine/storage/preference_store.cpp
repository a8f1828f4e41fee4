#include "engine/storage/preference_store.h"

#include <cstdlib>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

// Journal mode: WAL. A commit appends to the log, so the per-frame flush costs one
// small write and no fsync (synchronous=NORMAL), and a killed process never loses a
// committed transaction: the bytes are already in the kernel. A power cut can at
// worst drop the last unsynced commits, never corrupt the file. Save() commits with
// synchronous=FULL (the log is fsynced), which also makes every earlier frame's
// commit durable. The rollback journal would need a journal file created and
// deleted, plus syncs, on every frame.
//
// Layout: one table, the key as a BLOB so any bytes compare exactly, the value
// column without a declared type so SQLite keeps integers as INTEGER and texts as
// TEXT (a declared type would give it an affinity that turns "12" into 12).

namespace engine {
namespace {

using Value = std::variant<int, std::string>;
using Clock = std::chrono::steady_clock;

constexpr int kBusyTimeoutMs = 50;
// A store without a file retries opening it at most this often from Flush().
constexpr auto kReopenInterval = std::chrono::seconds(1);

constexpr const char* kCreateTable = "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

enum class OpenResult { Ok, Corrupt, Failed };

bool g_memoryOnly = false;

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

}  // namespace

struct PreferenceStore::Impl {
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

  // What the game sees: the file's content with the pending changes applied.
  std::map<std::string, Value, std::less<>> values;
  // Changes not yet committed; nullopt deletes the key. clearPending empties the
  // table first.
  std::map<std::string, std::optional<Value>, std::less<>> pending;
  bool clearPending = false;
  // Commits made with synchronous=NORMAL since the last sync.
  bool unsynced = false;
  // The last problem logged, so a problem that repeats every frame logs once.
  std::string lastFailure;
  // SQLite's message for the last failed write.
  std::string lastError;
  Clock::time_point nextOpenAttempt{};
  // Never opens a file: flushing and saving only drop the pending set.
  bool memoryOnly = false;

  ~Impl() { Close(); }

  [[nodiscard]] bool HasPending() const { return clearPending || !pending.empty(); }

  // The game sets the same few keys over and over: written entries keep their
  // map nodes (and key buffers) here for the next set, which then allocates nothing.
  using PendingNode = std::map<std::string, std::optional<Value>, std::less<>>::node_type;
  std::vector<PendingNode> spareNodes;

  void RecyclePending() {
    while (!pending.empty()) spareNodes.push_back(pending.extract(pending.begin()));
  }

  void SetPending(std::string_view key, std::optional<Value> value) {
    if (auto it = pending.find(key); it != pending.end()) {
      it->second = std::move(value);
      return;
    }
    if (spareNodes.empty()) {
      pending.emplace(std::string(key), std::move(value));
      return;
    }
    PendingNode node = std::move(spareNodes.back());
    spareNodes.pop_back();
    node.key().assign(key);
    node.mapped() = std::move(value);
    pending.insert(std::move(node));
  }

  void Close() {
    for (sqlite3_stmt** s :
         {&begin, &commit, &rollback, &upsert, &remove, &clear, &syncFull, &syncNormal, &checkpoint}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  void ReportFailure(const std::string& message) {
    if (message == lastFailure) return;
    lastFailure = message;
    LogError(message);
  }

  void ReportRecovered() {
    if (lastFailure.empty()) return;
    lastFailure.clear();
    LogInfo("preferences: writing " + file.string() + " works again");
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

  // Opens the file and reads every row into `loaded`.
  OpenResult TryOpen(std::map<std::string, Value, std::less<>>& loaded, std::string& why) {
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
    if (mode != "wal") LogWarning("preferences: " + file.string() + " cannot use WAL (" + mode + ")");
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
      LogWarning("preferences: ignored " + std::to_string(ignored) + " stored values of an unexpected type in " +
                 file.string());
    return OpenResult::Ok;
  }

  // Renames the file (and its log) to "<file>.corrupt-<time>" so a fresh one can
  // start. Returns the new name, or nothing with `err` set.
  std::optional<std::filesystem::path> MoveAside(std::string& err) {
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

  // Opens the database, moving a corrupt one aside. On success `values` is the
  // file's content with the pending changes applied on top.
  bool Open() {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::map<std::string, Value, std::less<>> loaded;
    std::string why;
    OpenResult r = TryOpen(loaded, why);
    if (r == OpenResult::Corrupt) {
      Close();
      if (!MoveCorruptAside(why)) return false;
      loaded.clear();
      r = TryOpen(loaded, why);
    }
    if (r != OpenResult::Ok) {
      Close();
      ReportFailure("preferences: cannot open " + file.string() + " (" + why +
                    "); keeping preferences in memory until it can be written");
      return false;
    }
    if (clearPending) loaded.clear();
    for (auto& [key, value] : pending) {
      if (value)
        loaded.insert_or_assign(key, *value);
      else
        loaded.erase(key);
    }
    values = std::move(loaded);
    ReportRecovered();
    return true;
  }

  bool MoveCorruptAside(const std::string& why) {
    std::string err;
    if (auto aside = MoveAside(err)) {
      LogWarning("preferences: " + file.string() + " is corrupt or unreadable (" + why + "); moved it to " +
                 aside->string() + " and started a fresh store");
      return true;
    }
    ReportFailure("preferences: " + file.string() + " is corrupt or unreadable (" + why +
                  ") and could not be moved aside (" + err + "); keeping preferences in memory");
    return false;
  }

  int BindKey(sqlite3_stmt* s, const std::string& key) {
    return sqlite3_bind_blob64(s, 1, key.data(), key.size(), SQLITE_STATIC);
  }

  // One transaction with every pending change. Returns an SQLite result code.
  int WritePending() {
    int rc = Run(begin);
    if (rc != SQLITE_DONE) return rc;
    if (clearPending) rc = Run(clear);
    for (auto it = pending.begin(); rc == SQLITE_DONE && it != pending.end(); ++it) {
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
      const std::string message = Error(rc);
      if (!sqlite3_get_autocommit(db)) Run(rollback);
      lastError = message;
      return rc;
    }
    return SQLITE_OK;
  }

  bool Flush(bool durable) {
    if (memoryOnly) {
      RecyclePending();
      clearPending = false;
      return true;
    }
    if (!db) {
      if (!HasPending()) return true;
      if (!durable && Clock::now() < nextOpenAttempt) return false;
      if (!Open()) {
        nextOpenAttempt = Clock::now() + kReopenInterval;
        return false;
      }
    }
    if (!HasPending()) return !durable || Sync();
    if (durable) Run(syncFull);
    int rc = WritePending();
    if (rc != SQLITE_OK && IsCorruption(rc)) {
      // The file went bad under us: a fresh one gets everything we know, now or
      // at a later try if the bad one cannot be moved yet.
      Close();
      pending.clear();
      for (const auto& [key, value] : values) pending.emplace(key, value);
      clearPending = true;
      if (!MoveCorruptAside(lastError) || !Open()) return false;
      if (durable) Run(syncFull);
      rc = WritePending();
    }
    if (durable) Run(syncNormal);
    if (rc != SQLITE_OK) {
      ReportFailure("preferences: cannot write " + file.string() + " (" + lastError +
                    "); the changes stay in memory for the next try");
      return false;
    }
    RecyclePending();
    clearPending = false;
    unsynced = !durable;
    ReportRecovered();
    return true;
  }

  // Makes earlier NORMAL commits durable: a checkpoint syncs the log first.
  bool Sync() {
    if (!unsynced) return true;
    Run(syncFull);
    const int rc = Run(checkpoint);
    Run(syncNormal);
    if (rc != SQLITE_DONE) {
      ReportFailure("preferences: cannot sync " + file.string() + " (" + Error(rc) + ")");
      return false;
    }
    unsynced = false;
    return true;
  }

  // Forgets unwritten changes (the folder is gone).
  void Discard() {
    pending.clear();
    clearPending = false;
    unsynced = false;
  }
};

PreferenceStore::PreferenceStore(std::filesystem::path folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
  impl_->file = impl_->folder / kFileName;
  impl_->memoryOnly = g_memoryOnly;
  if (impl_->memoryOnly) return;
  if (!impl_->Open()) impl_->nextOpenAttempt = Clock::now() + kReopenInterval;
}

PreferenceStore::~PreferenceStore() { impl_->Flush(true); }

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

template <typename Values, typename Impl>
void Put(Values& values, Impl& impl, std::string_view key, Value value) {
  auto it = values.find(key);
  if (it != values.end() && it->second == value) return;
  if (it == values.end())
    values.emplace(std::string(key), value);
  else
    it->second = value;
  impl.SetPending(key, std::optional<Value>(std::move(value)));
}

}  // namespace

void PreferenceStore::SetInt(std::string_view key, int value) { Put(impl_->values, *impl_, key, Value(value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Put(impl_->values, *impl_, key, Value(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.contains(key); }

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    impl_->values.erase(it);
  else if (impl_->db)
    return;  // absent in memory means absent in the file too
  impl_->SetPending(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
  impl_->values.clear();
  impl_->pending.clear();
  impl_->clearPending = true;
}

bool PreferenceStore::Flush() { return impl_->Flush(false); }

bool PreferenceStore::Save() { return impl_->Flush(true); }

const std::filesystem::path& PreferenceStore::Folder() const { return impl_->folder; }

bool PreferenceStore::IsBackedByFile() const { return impl_->db != nullptr; }

namespace {

// Never destroyed: at exit the log may already be gone. The app saves through
// CloseInstance(); without it at most the last frame's writes are lost.
std::unique_ptr<PreferenceStore>& Global() {
  static auto* store = new std::unique_ptr<PreferenceStore>();
  return *store;
}

}  // namespace

PreferenceStore& PreferenceStore::Instance() {
  auto& global = Global();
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
  if (auto& global = Global()) global->Flush();
}

void PreferenceStore::CloseInstance() { Global().reset(); }

void PreferenceStore::SetMemoryOnly(bool memoryOnly) { g_memoryOnly = memoryOnly; }

}  // namespace engine
