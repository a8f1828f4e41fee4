// A damaged prefs.sqlite: the store opens (moving a bad file aside), a value
// saved with a successful Save() reads back after a reopen, and the file it keeps
// holds every key once (a duplicate could shadow a saved value later).
#include <sqlite3.h>

#include <set>
#include <string>

#include "engine/storage/preference_store.h"
#include "fuzz_support.h"

namespace {

// Every key of the kept file, once each, and num_coins as saved.
bool FileHoldsKeysOnce(const std::filesystem::path& file, int coins) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK;
  std::set<std::string> seen;
  int found = 0;
  int rc = SQLITE_ROW;
  while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* k = static_cast<const char*>(sqlite3_column_blob(s, 0));
    const std::string key = k != nullptr ? std::string(k, std::size_t(sqlite3_column_bytes(s, 0))) : std::string();
    if (!seen.insert(key).second) ok = false;
    if (key == "num_coins") found = sqlite3_column_int(s, 1) == coins ? found + 1 : -100;
  }
  if (rc != SQLITE_DONE) ok = false;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok && found == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto& folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / engine::PreferenceStore::kFileName, data, size);
  const int value = 1000 + static_cast<int>(size);
  bool saved = false;
  {
    engine::PreferenceStore store(folder);
    (void)store.GetInt("num_coins");
    (void)store.GetString("game_configuration");
    store.SetInt("num_coins", value);
    saved = store.Save();
  }
  if (!saved) std::abort();  // a fresh file can always be written here
  {
    engine::PreferenceStore reopened(folder);
    if (reopened.GetInt("num_coins") != value) std::abort();
  }
  if (!FileHoldsKeysOnce(folder / engine::PreferenceStore::kFileName, value)) std::abort();
  return 0;
}
