/*
 * Runs PreferenceStore against real SQLite files and checks what a later store reads back. Changes
 * go from the store's memory, where reads see them at once, through its writer thread to the file.
 * The tests break off at different points on that path: they close the store, kill the process or
 * make writes fail, then open a new store on the same folder. Crashes and file size limits are
 * confined to child processes. Captured logs show that a lasting problem is reported once and that
 * normal runs stay quiet.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <variant>

#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "storage_test_support.h"

namespace {

using engine::LogLevel;
using engine::PreferenceStore;
using storage_test::InChild;
using storage_test::KilledBySigkill;
using storage_test::LogCapture;
using storage_test::TempFolder;

using Expected = std::map<std::string, std::variant<int, std::string>>;

// Checks that exactly `expected` is stored (plus nothing from `absent`).
void ExpectContent(const PreferenceStore& store, const Expected& expected, const std::vector<std::string>& absent) {
  for (const auto& [key, value] : expected) {
    EXPECT_TRUE(store.HasKey(key)) << key;
    if (const int* i = std::get_if<int>(&value))
      EXPECT_EQ(store.GetInt(key, -7), *i) << key;
    else
      EXPECT_EQ(store.GetString(key, "<none>"), std::get<std::string>(value)) << key;
  }
  // Absent keys are read through both getters, because a leftover value of either type would be
  // wrong.
  for (const auto& key : absent) {
    EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_EQ(store.GetInt(key, -7), -7) << key;
    EXPECT_EQ(store.GetString(key, "<none>"), "<none>") << key;
  }
}

// Changes the file without going through the store. The file is created if it is missing, which
// lets the tests build databases the store would not write itself.
void RawExec(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// An integer straight from the file, as another process reads it.
std::optional<int> StoredInt(const std::filesystem::path& file, const std::string& key) {
  // Each call opens a new connection, so it sees committed data and nothing from the store's
  // memory.
  sqlite3* db = nullptr;
  std::optional<int> value;
  // Without the CREATE flag, a file that is not there yet fails to open. Creating an empty
  // database here would interfere with the store under test.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // The writer may hold a lock at this moment; wait up to 100 ms for it.
    sqlite3_busy_timeout(db, 100);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      // Keys are bound as blobs because SQLite does not treat a text and a blob as equal, even
      // with the same bytes. Passing the length also keeps keys with a zero byte whole.
      sqlite3_bind_blob(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
  }
  // SQLite hands out a connection even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return value;
}

// Whether the writer puts `value` under `key` with no help from the store's
// thread but `meanwhile` (a frame's hand-over, say). Gives up after a generous while.
bool EventuallyStored(const std::filesystem::path& file, const std::string& key, int value,
                      const std::function<void()>& meanwhile = nullptr) {
  // The steady clock keeps the 20 second limit independent of changes to the system time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    // A missing file, table or row gives an empty optional, which compares unequal to any number,
    // so polling goes on.
    if (StoredInt(file, key) == value) return true;
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  // The stream closes at the end of the statement, so the bytes are written out before a store
  // opens the file.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Lists the files the store moved aside. A write-ahead log moved along with its database is
// skipped, so one damaged database counts once.
std::vector<std::filesystem::path> CorruptCopies(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-") &&
        !e.path().filename().string().ends_with("-wal"))
      out.push_back(e.path());
  return out;
}

// Makes writes past `bytes` fail the way a full disk does (in a child only);
// returns the limit to put back.
rlimit LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the child can raise the soft one
  // again later without special rights.
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  return old;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::filesystem::path File() const { return dir.path() / PreferenceStore::kFileName; }
  TempFolder dir;
};

// --- values survive reopening -------------------------------------------------------

struct ReopenCase {
  const char* name;
  // Each step runs on its own store object, closed before the next one opens.
  std::vector<std::function<void(PreferenceStore&)>> sessions;
  // Compared twice: with the last session's store while it is still open, and with a store opened
  // after it closed.
  Expected expected;
  std::vector<std::string> absent;
};

TEST_F(PreferenceStoreTest, ValuesSurviveReopening) {
  const std::vector<ReopenCase> cases = {
      {"int", {[](PreferenceStore& s) { s.SetInt("num_coins", 250); }}, {{"num_coins", 250}}, {}},
      {"int extremes",
       {[](PreferenceStore& s) {
         s.SetInt("low", INT_MIN);
         s.SetInt("high", INT_MAX);
         // Zero is also what GetInt returns by default, so ExpectContent's HasKey check is what
         // proves it was stored.
         s.SetInt("zero", 0);
       }},
       {{"low", INT_MIN}, {"high", INT_MAX}, {"zero", 0}},
       {}},
      {"string",
       {[](PreferenceStore& s) {
         s.SetString("next_life_time", "05/01/2024 10:00:00");
         s.SetString("empty", "");
         s.SetString("digits", "0012");  // stays text, not the number 12
       }},
       {{"next_life_time", "05/01/2024 10:00:00"}, {"empty", ""}, {"digits", "0012"}},
       {}},
      {"overwrite in one session",
       {[](PreferenceStore& s) {
         s.SetInt("num_lives", 1);
         s.SetInt("num_lives", 5);
       }},
       {{"num_lives", 5}},
       {}},
      {"overwrite in a later session",
       {[](PreferenceStore& s) { s.SetInt("num_lives", 1); }, [](PreferenceStore& s) { s.SetInt("num_lives", 4); }},
       {{"num_lives", 4}},
       {}},
      {"type changes",
       {[](PreferenceStore& s) {
          // Both directions are covered: a number becomes text and text becomes a number. The old
          // type must not remain readable after reopening.
          s.SetInt("a", 1);
          s.SetString("b", "x");
        },
        [](PreferenceStore& s) {
          s.SetString("a", "now text");
          s.SetInt("b", 9);
        }},
       {{"a", "now text"}, {"b", 9}},
       {}},
      {"delete a stored key",
       {[](PreferenceStore& s) {
          s.SetInt("level_stars_1", 3);
          s.SetInt("level_stars_2", 2);
        },
        [](PreferenceStore& s) { s.DeleteKey("level_stars_1"); }},
       {{"level_stars_2", 2}},
       {"level_stars_1"}},
      {"set and delete in one session",
       {[](PreferenceStore& s) {
         s.SetInt("a", 1);
         s.DeleteKey("a");
         // Deleting a key that was never set must do no harm and log nothing.
         s.DeleteKey("never-set");
       }},
       {},
       {"a", "never-set"}},
      {"delete then set again",
       {[](PreferenceStore& s) { s.SetInt("a", 1); },
        [](PreferenceStore& s) {
          // The later set must win over the delete that is still pending, so the reopened store
          // finds 2.
          s.DeleteKey("a");
          s.SetInt("a", 2);
        }},
       {{"a", 2}},
       {}},
      {"DeleteAll removes stored and unsaved keys",
       {[](PreferenceStore& s) { s.SetInt("old", 1); },
        [](PreferenceStore& s) {
          // DeleteAll has to clear both the row from the earlier session and the change that has
          // not reached the file.
          s.SetInt("unsaved", 2);
          s.DeleteAll();
        }},
       {},
       {"old", "unsaved"}},
      {"DeleteAll then new values",
       {[](PreferenceStore& s) {
          s.SetInt("old", 1);
          s.SetString("name", "x");
        },
        [](PreferenceStore& s) {
          s.DeleteAll();
          s.SetInt("new", 3);
          // `name` exists before and after the clearing. The new value must survive, so DeleteAll
          // may affect only what came before it.
          s.SetString("name", "y");
        }},
       {{"new", 3}, {"name", "y"}},
       {"old"}},
      {"flushed but never saved (closing saves)",
       {[](PreferenceStore& s) {
         s.SetInt("a", 1);
         // `a` has been written by the time `b` is set, so closing has just `b` left to save.
         EXPECT_TRUE(s.Flush());
         s.SetInt("b", 2);
       }},
       {{"a", 1}, {"b", 2}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder; rows from the case before would spoil the checks for
    // absent keys.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    LogCapture log;
    for (std::size_t i = 0; i < c.sessions.size(); ++i) {
      PreferenceStore store(dir.path());
      ASSERT_TRUE(store.IsBackedByFile());
      c.sessions[i](store);
      // The store is still open here, so this checks its view in memory. The reopened store below
      // checks the file.
      if (i + 1 == c.sessions.size()) ExpectContent(store, c.expected, c.absent);
    }
    PreferenceStore reopened(dir.path());
    ExpectContent(reopened, c.expected, c.absent);
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
  }
}

TEST_F(PreferenceStoreTest, HasKeyTellsAbsentFromZeroAndEmpty) {
  PreferenceStore store(dir.path());
  EXPECT_FALSE(store.HasKey("num_coins"));
  // A key that is not there gives 0 or the caller's default, which is why HasKey is needed to tell
  // it from a stored 0.
  EXPECT_EQ(store.GetInt("num_coins"), 0);
  EXPECT_EQ(store.GetInt("num_coins", 100), 100);
  EXPECT_EQ(store.GetString("USER_NAME"), "");
  EXPECT_EQ(store.GetString("USER_NAME", "guest"), "guest");

  store.SetInt("num_coins", 0);
  store.SetString("USER_NAME", "");
  EXPECT_TRUE(store.HasKey("num_coins"));
  EXPECT_TRUE(store.HasKey("USER_NAME"));
  EXPECT_EQ(store.GetInt("num_coins", 100), 0);
  EXPECT_EQ(store.GetString("USER_NAME", "guest"), "");
  // The other type reads as absent, but the key exists.
  EXPECT_EQ(store.GetString("num_coins", "none"), "none");
  // A value of the other type is not converted: the empty string does not become 0, and the
  // default comes back.
  EXPECT_EQ(store.GetInt("USER_NAME", 5), 5);
}

TEST_F(PreferenceStoreTest, OddKeysAndValuesRoundTripExactly) {
  const std::vector<std::string> keys = {
      "it's",
      "say \"hi\"",
      "x'); DROP TABLE prefs; --",
      "",
      " ",
      "%s%n%d",
      "?1 :name @p $v",
      "line\nbreak\ttab",
      "ключ 鍵 🍒",
      std::string("a\0b", 3),
      "a",  // must not collide with the one above
      "\xff\xfe invalid utf-8",
      std::string(10000, 'k'),
      "lvl_12_spin_booster",
  };
  {
    PreferenceStore store(dir.path());
    // The value is ten times the index, so a mix-up between keys shows. `a\0b` is entry 9 and gets
    // 90, while `a` is entry 10 and gets 100.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      store.SetInt(keys[i], int(i) * 10);
      store.SetString(keys[i] + "#text", keys[i] + " value");
    }
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(dir.path());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The first key stores 0, so the default is -1; with a default of 0 its loss would go
    // unnoticed.
    EXPECT_EQ(store.GetInt(keys[i], -1), int(i) * 10) << i;
    EXPECT_EQ(store.GetString(keys[i] + "#text"), keys[i] + " value") << i;
  }
  // The length is given because a plain literal would stop at the zero byte and delete `a`
  // instead.
  store.DeleteKey(std::string("a\0b", 3));
  ASSERT_TRUE(store.Save());
  PreferenceStore again(dir.path());
  EXPECT_FALSE(again.HasKey(std::string("a\0b", 3)));
  EXPECT_EQ(again.GetInt("a"), 100);
}

// Rows another program (or a bad edit) left in our table are skipped, not fatal.
TEST_F(PreferenceStoreTest, StoredValuesOfAnotherTypeAreIgnored) {
  { PreferenceStore store(dir.path()); }
  // The store opened and closed above has created the table. The first three rows cannot be read:
  // a fraction, a blob, and 2^40 = 1099511627776, which does not fit an int.
  RawExec(File(),
          "INSERT INTO prefs VALUES (CAST('real' AS BLOB), 1.5), (CAST('blob' AS BLOB), x'00ff'),"
          " (CAST('huge' AS BLOB), 1099511627776), (CAST('fine' AS BLOB), 5), ('text key', 6)");
  LogCapture log;
  PreferenceStore store(dir.path());
  EXPECT_EQ(store.GetInt("fine"), 5);
  // A key stored as text instead of a blob is still accepted.
  EXPECT_EQ(store.GetInt("text key"), 6);
  for (const char* key : {"real", "blob", "huge"}) EXPECT_FALSE(store.HasKey(key)) << key;
  // The three unusable values share a single summary line, and the file is not moved aside because
  // of them.
  EXPECT_EQ(log.Matching(LogLevel::Warning, "ignored 3 stored values").size(), 1u);
  EXPECT_TRUE(CorruptCopies(dir.path()).empty());
}

// --- crashes -------------------------------------------------------------------------

// Ends the process at once, as a crash would: no destructors, no flush.
[[noreturn]] void Kill() {
  ::raise(SIGKILL);
  ::_exit(99);
}

struct CrashCase {
  const char* name;
  // Null when the case starts from an empty folder.
  std::function<void(PreferenceStore&)> before;  // in the parent, saved
  // Runs in the child, which ends with Kill() while its store is still open.
  std::function<void(const std::filesystem::path&)> child;
  Expected expected;
  std::vector<std::string> absent;
};

TEST_F(PreferenceStoreTest, KilledProcessKeepsSavedAndFlushedWrites) {
  const std::vector<CrashCase> cases = {
      {"saved",
       nullptr,
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         s.SetInt("num_coins", 120);
         s.SetString("date_last_played", "2024-05-01");
         // Save() has returned before the kill, so its data must be in the file although the store
         // is never closed.
         s.Save();
         Kill();
       },
       {{"num_coins", 120}, {"date_last_played", "2024-05-01"}},
       {}},
      {"flushed at the end of the frame, no save",
       nullptr,
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         s.SetInt("num_coins", 80);
         // Flush() alone is enough to survive the death of the process. The file is read back on
         // the same running system, so this says nothing about a power cut.
         s.Flush();
         Kill();
       },
       {{"num_coins", 80}},
       {}},
      {"several frames, each flushed",
       [](PreferenceStore& s) { s.SetInt("gone", 1); },
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         for (int frame = 0; frame < 50; ++frame) {
           s.SetInt("frame", frame);
           // `gone` was stored by the parent. Its delete goes out with frame 10, and the 39 later
           // flushes must not bring it back.
           if (frame == 10) s.DeleteKey("gone");
           s.Flush();
         }
         Kill();
       },
       {{"frame", 49}},
       {"gone"}},
      {"a frame's writes after the save are lost, the save is not",
       nullptr,
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         s.SetInt("num_coins", 10);
         s.Save();
         // These two changes stay in memory, so the kill loses them and the saved 10 remains.
         s.SetInt("num_coins", 99);
         s.SetInt("unflushed", 1);
         Kill();
       },
       {{"num_coins", 10}},
       {"unflushed"}},
      {"DeleteAll flushed",
       [](PreferenceStore& s) { s.SetInt("old", 1); },
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         // The clearing and the new value go out in one flush, and their order must hold: `old`
         // goes, `new` stays.
         s.DeleteAll();
         s.SetInt("new", 2);
         s.Flush();
         Kill();
       },
       {{"new", 2}},
       {"old"}},
      {"global store handed over by the frame loop, written by the writer alone",
       nullptr,
       [](const std::filesystem::path& d) {
         engine::DataFolder::Set(d);
         engine::Prefs::SetInt("num_slotmachine_spins", 7);
         PreferenceStore::FlushInstance();
         // Waits until another connection can see the value, so the kill cannot come before the
         // writer is done. On a timeout the child exits with 2, and the parent's check for SIGKILL
         // fails.
         if (!EventuallyStored(d / PreferenceStore::kFileName, "num_slotmachine_spins", 7)) ::_exit(2);
         Kill();
       },
       {{"num_slotmachine_spins", 7}},
       {}},
      {"frames handed over while the writer writes: never half a frame",
       nullptr,
       [](const std::filesystem::path& d) {
         PreferenceStore s(d);
         // The kill lands at an unknown point in the writer's work, so no fixed value is expected.
         // The checks after reopening compare `a` with `b` instead.
         for (int frame = 1; frame <= 400; ++frame) {
           s.SetInt("a", frame);
           s.SetInt("b", frame);
           // Mixes durable requests into the plain hand-overs, 57 times in 400 frames, so that
           // both kinds of write can be cut off.
           if (frame % 7 == 0) s.SaveSoon();
           s.HandOver();
         }
         s.SetInt("a", 1000);  // never handed over
         Kill();
       },
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    if (c.before) {
      PreferenceStore s(dir.path());
      // The store closes at the end of this block, so its data is in the file before the child
      // opens the folder.
      c.before(s);
    }
    const int status = InChild([&] {
      c.child(dir.path());
      return 1;  // not killed: the case forgot Kill()
    });
    // Also catches a child that ended in any other way, such as a crash of its own or an early
    // exit.
    ASSERT_TRUE(KilledBySigkill(status)) << status;
    LogCapture log;
    PreferenceStore reopened(dir.path());
    ExpectContent(reopened, c.expected, c.absent);
    // A frame's changes are one transaction: both or neither.
    EXPECT_EQ(reopened.GetInt("a", -1), reopened.GetInt("b", -1));
    EXPECT_NE(reopened.GetInt("a"), 1000);
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
  }
}

// --- bad files -----------------------------------------------------------------------

// A real store file spanning several pages, closed cleanly.
void MakeRealDatabase(const std::filesystem::path& folder) {
  // 300 values of 100 characters make more than 30000 bytes, well beyond one 4096-byte page.
  // Closing the store at the end writes them, so no Save() is needed.
  PreferenceStore s(folder);
  for (int i = 0; i < 300; ++i) s.SetString("key_" + std::to_string(i), std::string(100, char('a' + i % 26)));
}

// A real database with one header byte changed.
void PatchRealDatabase(const std::filesystem::path& folder, const std::filesystem::path& file, std::size_t at,
                       char value) {
  MakeRealDatabase(folder);
  // If a write-ahead log were left, SQLite could take pages from it and the changed byte in the
  // main file might not count.
  ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), at);
  bytes[at] = value;
  WriteAll(file, bytes);
}

struct BadFileCase {
  const char* name;
  // Gets an empty folder and leaves the file to be tested at `file`.
  std::function<void(const std::filesystem::path& folder, const std::filesystem::path& file)> make;
};

TEST_F(PreferenceStoreTest, CorruptFileIsMovedAsideAndAFreshStoreOpens) {
  const std::vector<BadFileCase> cases = {
      {"garbage bytes",
       [](const auto&, const auto& f) {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& b : bytes) b = char(rng());
         WriteAll(f, bytes);
       }},
      {"a text file", [](const auto&, const auto& f) { WriteAll(f, "num_coins=100\nnum_lives=5\n"); }},
      {"database truncated to its first page",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         // The first page holds the header and the schema, so the file still looks like a database
         // while the pages with its rows are gone.
         std::filesystem::resize_file(f, 4096);
       }},
      {"database truncated inside the header",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         std::filesystem::resize_file(f, 50);
       }},
      {"database truncated to its first byte",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         std::filesystem::resize_file(f, 1);
       }},
      {"database truncated just short of its header",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         // An SQLite header is 100 bytes long; this is one byte short.
         std::filesystem::resize_file(f, 99);
       }},
      // Header byte 18: a write version this SQLite does not know opens read-only.
      {"write version from a newer format", [](const auto& d, const auto& f) { PatchRealDatabase(d, f, 18, 3); }},
      {"read version from a newer format", [](const auto& d, const auto& f) { PatchRealDatabase(d, f, 19, 3); }},
      // Header bytes 44..47: the schema format number (1 to 4 are known).
      {"unsupported schema format number", [](const auto& d, const auto& f) { PatchRealDatabase(d, f, 47, 5); }},
      {"database with a page overwritten",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         std::string bytes = ReadAll(f);
         // Makes sure the second page exists and is not the last one before it is overwritten.
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Bytes 4096 to 8191 are the second page. The header page stays intact, so a check of the
         // header alone would accept this file.
         for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = char(0xA5);
         WriteAll(f, bytes);
       }},
      {"prefs table with another layout",
       [](const auto&, const auto& f) {
         RawExec(f, "CREATE TABLE prefs (name TEXT, number INTEGER); INSERT INTO prefs VALUES ('a', 1);");
       }},
      {"prefs table with an extra column",
       [](const auto&, const auto& f) {
         // The extra column allows no null and has no default, so inserting just a key and a value
         // would fail. The layout has to be checked when the file is opened.
         RawExec(f, "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL, extra NOT NULL)");
       }},
      {"two schema entries for prefs, in different case",
       [](const auto&, const auto& f) {
         // SQLite ignores case in table names, so after the direct schema edit two entries answer
         // to `prefs`.
         RawExec(f,
                 "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                 "CREATE TABLE t (x); PRAGMA writable_schema=ON;"
                 "UPDATE sqlite_master SET name = 'PREFS', tbl_name = 'PREFS' WHERE name = 't';");
       }},
      {"prefs is a view",
       [](const auto&, const auto& f) {
         // The view offers the right column names and can be read, but SQLite does not allow
         // inserts into a plain view.
         RawExec(f, "CREATE TABLE t (x); CREATE VIEW prefs AS SELECT x AS key, x AS value FROM t;");
       }},
      {"a folder in the file's place",
       [](const auto&, const auto& f) { std::filesystem::create_directories(f / "inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    c.make(dir.path(), File());
    const bool isFile = std::filesystem::is_regular_file(File());
    // Read before the store opens the file, because the copy is compared with these bytes later. A
    // folder has no bytes to compare.
    const std::string original = isFile ? ReadAll(File()) : std::string();

    LogCapture log;
    {
      PreferenceStore store(dir.path());
      ASSERT_TRUE(store.IsBackedByFile());
      // `key_1` comes from the real databases and `a` from the table with another layout. Finding
      // either would mean the damaged file was still in use.
      EXPECT_FALSE(store.HasKey("key_1"));
      EXPECT_FALSE(store.HasKey("a"));
      store.SetInt("num_coins", 42);
      EXPECT_TRUE(store.Save());
    }
    const auto moved = log.Matching(LogLevel::Warning, "moved it to");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].find(File().string()), std::string::npos) << moved[0];
    // The move is the only thing reported: no further warning or error comes with it.
    EXPECT_EQ(log.AtLeast(LogLevel::Warning).size(), 1u);

    // The bad file is kept, untouched, under the name the log gives.
    const auto copies = CorruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(moved[0].find(copies[0].string()), std::string::npos) << moved[0];
    if (isFile) {
      // The comparison sits inside EXPECT_TRUE, so a failure does not print thousands of binary
      // bytes.
      EXPECT_TRUE(ReadAll(copies[0]) == original) << "the moved file differs from the original";
    }

    LogCapture quiet;
    // The replacement file must be a normal store: it keeps its value and opens without another
    // move.
    PreferenceStore reopened(dir.path());
    EXPECT_EQ(reopened.GetInt("num_coins"), 42);
    EXPECT_TRUE(quiet.AtLeast(LogLevel::Warning).empty());
  }
}

// Two rows with one key, the stale one last in the index: quick_check passes
// such a file, and a load that lets the last row win reads the old balance.
TEST_F(PreferenceStoreTest, DuplicatedKeyIsTakenForDamage) {
  // The rollback journal mode keeps the rows in the main file, where the byte edit below can reach
  // them.
  RawExec(File(),
          "PRAGMA journal_mode=DELETE;"
          "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
          "INSERT INTO prefs VALUES (CAST('num_coins' AS BLOB), 1000), (CAST('num_coint' AS BLOB), 504),"
          " (CAST('num_lives' AS BLOB), 5);");
  std::string bytes = ReadAll(File());
  const auto at = bytes.find("num_coint");
  ASSERT_NE(at, std::string::npos);
  // The text must occur once, so the edit changes the row and nothing else.
  ASSERT_EQ(bytes.find("num_coint", at + 1), std::string::npos);
  // Offset 8 is the last letter of `num_coint`. Changing it to `s` gives two `num_coins` rows,
  // 1000 and then 504, without touching the length or the page structure.
  bytes[at + 8] = 's';
  WriteAll(File(), bytes);

  LogCapture log;
  {
    PreferenceStore store(dir.path());
    ASSERT_TRUE(store.IsBackedByFile());
    // Neither balance may be used, since nothing in the file tells which one is right.
    EXPECT_FALSE(store.HasKey("num_coins"));
    store.SetInt("num_coins", 1000);
    EXPECT_TRUE(store.Save());
  }
  ASSERT_EQ(log.Matching(LogLevel::Warning, "moved it to").size(), 1u);
  EXPECT_EQ(CorruptCopies(dir.path()).size(), 1u);
  PreferenceStore reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("num_coins"), 1000);
}

TEST_F(PreferenceStoreTest, HarmlessFilesOpenInPlace) {
  const std::vector<BadFileCase> cases = {
      {"empty file", [](const auto&, const auto& f) { WriteAll(f, ""); }},
      {"database with only other tables",
       [](const auto&, const auto& f) { RawExec(f, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');"); }},
      {"stale shared-memory file",
       [](const auto& d, const auto& f) {
         MakeRealDatabase(d);
         // The shared-memory file is an index that SQLite can rebuild from the log, so junk in it
         // must not condemn the database.
         WriteAll(f.string() + "-shm", std::string(32768, 'z'));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    c.make(dir.path(), File());
    // Only the shared-memory case leaves this file behind, so it marks the case whose database has
    // rows to check.
    const bool realRows = std::filesystem::exists(File().string() + "-shm");
    LogCapture log;
    {
      PreferenceStore store(dir.path());
      ASSERT_TRUE(store.IsBackedByFile());
      if (realRows) {
        // Row i repeats the letter 'a' + i % 26, so `key_1` holds a hundred times 'b'.
        EXPECT_EQ(store.GetString("key_1"), std::string(100, 'b'));
      }
      store.SetInt("num_coins", 42);
    }
    PreferenceStore reopened(dir.path());
    EXPECT_EQ(reopened.GetInt("num_coins"), 42);
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
  }
}

// --- failed writes -------------------------------------------------------------------

TEST_F(PreferenceStoreTest, LockedFileKeepsChangesPendingUntilItCanBeWritten) {
  PreferenceStore store(dir.path());
  store.SetInt("num_coins", 1);
  ASSERT_TRUE(store.Save());

  // Another connection holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock straight away. A plain BEGIN would wait for the first
  // statement and block nobody yet.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  store.SetInt("num_coins", 2);
  store.SetString("next_life_time", "later");
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Save());
  // Reads still give the new values after three failed writes, because the changes stay pending in
  // memory.
  EXPECT_EQ(store.GetInt("num_coins"), 2);
  EXPECT_EQ(store.GetString("next_life_time"), "later");
  // One line for the problem, however many frames it lasts.
  EXPECT_EQ(log.Matching(LogLevel::Error, "cannot write").size(), 1u);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Nothing is set again: this flush writes the changes kept from the failed attempts, and the
  // recovery is logged once.
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(log.Matching(LogLevel::Info, "works again").size(), 1u);

  // Another process has nothing of this store's pending changes to go by once it opens the folder,
  // so it shows what reached the file.
  const int status = InChild([&] {
    PreferenceStore reader(dir.path());
    return reader.GetInt("num_coins") == 2 && reader.GetString("next_life_time") == "later" ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A file size limit makes writes fail the way a full disk does.
TEST_F(PreferenceStoreTest, FullDiskKeepsChangesInMemoryForTheNextFlush) {
  // The limit applies to the whole process, so it is set in a child. Each return code from 10 to
  // 14 names the step that failed.
  const int status = InChild([&] {
    LogCapture log;
    PreferenceStore store(dir.path());
    store.SetInt("num_coins", 1);
    if (!store.Save()) return 10;
    const rlimit old = LimitFileSize(64 * 1024);

    // 512 KiB cannot fit under the 64 KiB limit, so the write must fail. The small change to
    // `num_coins` is pending with it and has to wait too.
    store.SetString("game_configuration", std::string(512 * 1024, '{'));
    store.SetInt("num_coins", 2);
    if (store.Flush()) return 11;
    if (store.GetInt("num_coins") != 2) return 12;
    if (log.Matching(LogLevel::Error, "cannot write").size() != 1) return 13;

    ::setrlimit(RLIMIT_FSIZE, &old);
    // With the limit lifted, the same pending changes go through without being set again.
    if (!store.Flush()) return 14;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  PreferenceStore reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("num_coins"), 2);
  EXPECT_EQ(reopened.GetString("game_configuration").size(), 512u * 1024);
}

// The folder cannot be created (a file is in the way): the store works from
// memory, and writes everything once the folder becomes usable.
TEST_F(PreferenceStoreTest, UnusableFolderWorksFromMemoryUntilItCanWrite) {
  const auto blocker = dir.path() / "blocker";
  WriteAll(blocker, "x");
  // The parent of this folder is a regular file, so creating the folder fails.
  const auto folder = blocker / "data";
  LogCapture log;
  PreferenceStore store(folder);
  EXPECT_FALSE(store.IsBackedByFile());
  EXPECT_EQ(log.Matching(LogLevel::Error, "cannot open").size(), 1u);

  store.SetInt("num_coins", 5);
  // Set and deleted before there is any file. The later write must not bring the key back.
  store.SetInt("dropped", 1);
  store.DeleteKey("dropped");
  EXPECT_EQ(store.GetInt("num_coins"), 5);
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Save());
  // The failed Flush() and Save() add no lines; the error from opening is still the only one.
  EXPECT_EQ(log.AtLeast(LogLevel::Warning).size(), 1u);

  std::filesystem::remove(blocker);
  // Save() tries to open the file again by itself, so the same store object turns from memory to
  // file without being recreated.
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(store.IsBackedByFile());
  EXPECT_EQ(store.GetInt("num_coins"), 5);
  const int status = InChild([&] {
    PreferenceStore reader(folder);
    return reader.GetInt("num_coins") == 5 && !reader.HasKey("dropped") ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// --- the writer thread ------------------------------------------------------------

struct CloseCase {
  const char* name;
  std::function<void(PreferenceStore&)> last;  // the store's last moments before it closes
  Expected expected;
};

TEST_F(PreferenceStoreTest, ClosingWritesEverythingHandedOverOrPending) {
  const std::vector<CloseCase> cases = {
      {"handed over, not yet written",
       [](PreferenceStore& s) {
         // Closing may come before the writer has picked up this batch, so the destructor has to
         // see it through.
         s.SetInt("num_coins", 5);
         s.HandOver();
       },
       {{"num_coins", 5}}},
      {"never handed over", [](PreferenceStore& s) { s.SetString("name", "Ann"); }, {{"name", "Ann"}}},
      {"a durable request still on its way",
       [](PreferenceStore& s) {
         s.SetInt("num_boosters_2", 3);
         s.SaveSoon();
         s.HandOver();
       },
       {{"num_boosters_2", 3}}},
      {"many frames queued behind a write, the last one deleting",
       [](PreferenceStore& s) {
         // Frames arrive faster than they may be written and can pile up. The last values must
         // win: frame 199 sets `key_1` (199 % 9 = 1) and frame 197 sets `key_8`.
         for (int frame = 0; frame < 200; ++frame) {
           s.SetInt("frame", frame);
           s.SetInt("key_" + std::to_string(frame % 9), frame);
           s.HandOver();
         }
         // Frame 198 was the last to set `key_0`. The delete comes in a later hand-over and must
         // be applied after it.
         s.DeleteKey("key_0");
         s.HandOver();
       },
       {{"frame", 199}, {"key_8", 197}, {"key_1", 199}}},
      {"cleared while a batch is on its way",
       [](PreferenceStore& s) {
         s.SetInt("old", 1);
         s.HandOver();
         // The batch with `old` may already be with the writer, so the clearing has to be carried
         // out after that batch, not just on the changes in memory.
         s.DeleteAll();
         s.SetInt("new", 2);
         s.HandOver();
       },
       {{"new", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    LogCapture log;
    {
      PreferenceStore store(dir.path());
      c.last(store);
    }
    PreferenceStore reopened(dir.path());
    // One list of absent keys serves all cases, because no case expects `old` or `key_0` to
    // remain.
    ExpectContent(reopened, c.expected, {"old", "key_0"});
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
  }
}

// Closing must not hang on a file it cannot write: it tries once, logs, and goes.
TEST_F(PreferenceStoreTest, ClosingWithAWriteThatFailsGivesUpWithAnError) {
  { PreferenceStore store(dir.path()); }
  // The store above has created the file and its table, so the locked store below has only the
  // failing write to deal with.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  {
    PreferenceStore store(dir.path());
    store.SetInt("num_coins", 9);
    // The lock is held until after this block, so neither the writer nor the closing store can get
    // the value out.
    store.HandOver();
  }
  EXPECT_EQ(log.Matching(LogLevel::Error, "cannot write").size(), 1u);
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  PreferenceStore reopened(dir.path());
  // The value is gone: closing gave up on it, and nothing writes it after the lock is released.
  EXPECT_FALSE(reopened.HasKey("num_coins"));
}

// A file size limit makes the writer's writes fail the way a full disk does.
TEST_F(PreferenceStoreTest, ADurableSaveReportsAFailedWriteAndTheWriterRetriesOnItsOwn) {
  // As in the full disk test, the codes 10 to 16 tell which step in the child failed.
  const int status = InChild([&] {
    LogCapture log;
    PreferenceStore store(dir.path());
    store.SetInt("num_coins", 1);
    if (!store.Save()) return 10;
    const rlimit old = LimitFileSize(64 * 1024);

    store.SetString("game_configuration", std::string(512 * 1024, '{'));
    store.SetInt("num_coins", 2);
    store.SaveSoon();
    store.HandOver();  // returns at once; the writer fails on its own
    // Save() waits for the outcome, so it must report the failure that the two calls before it
    // could not return.
    if (store.Save()) return 11;
    if (store.GetInt("num_coins") != 2) return 12;
    // The writer's own attempt and the one for Save() both fail, yet the problem is logged once.
    if (log.Matching(LogLevel::Error, "cannot write").size() != 1) return 13;

    // No more waiting calls: frames only hand over (nothing new), and the writer
    // gets it onto the disk by itself.
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The hand-overs carry no new changes. The value can only reach the file if the writer kept
    // the failed batch and tries it again.
    if (!EventuallyStored(File(), "num_coins", 2, [&] { store.HandOver(); })) return 14;
    if (!store.Save()) return 15;
    // However many attempts it took, the recovery is logged once, to match the single error.
    if (log.Matching(LogLevel::Info, "works again").size() != 1) return 16;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  PreferenceStore reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("num_coins"), 2);
  EXPECT_EQ(reopened.GetString("game_configuration").size(), 512u * 1024);
}

// A child forked while the game's store (and its writer) lives opens its own.
TEST_F(PreferenceStoreTest, AForkedChildUsesAStoreOfItsOwn) {
  // Uses the global store, since that is the one a forked child inherits from its parent.
  engine::DataFolder::Set(dir.path() / "parent");
  engine::Prefs::SetInt("who", 1);
  ASSERT_TRUE(engine::Prefs::Save());
  engine::Prefs::SetInt("who", 5);
  PreferenceStore::FlushInstance();  // the writer may be busy as the child starts
  const int status = InChild([&] {
    // The child reads the folder afresh: what the parent's writer got there.
    const int seen = engine::Prefs::GetInt("who");
    // 1 was saved before the fork, and 5 was handed over but may not be written yet. Either is
    // right; 0 would mean the saved value was not found.
    if (seen != 1 && seen != 5) return 10;
    engine::DataFolder::Set(dir.path() / "child");
    engine::Prefs::SetInt("who", 2);
    if (!engine::Prefs::Save()) return 11;
    // Closes the child's own store. The parent's writer thread does not exist here, because fork()
    // copies only the calling thread.
    PreferenceStore::CloseInstance();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The parent's store must still work after the child has opened and closed its own.
  engine::Prefs::SetInt("who", 3);
  EXPECT_TRUE(engine::Prefs::Save());
  // The store is closed and the folder setting withdrawn before the files are read back, so the
  // checks use new stores with the folders given directly.
  PreferenceStore::CloseInstance();
  engine::DataFolder::Set({});
  EXPECT_EQ(PreferenceStore(dir.path() / "parent").GetInt("who"), 3);
  EXPECT_EQ(PreferenceStore(dir.path() / "child").GetInt("who"), 2);
}

TEST_F(PreferenceStoreTest, AMemoryOnlyStoreKeepsValuesForTheRunAndWritesNoFile) {
  // The switch applies to the class, not to one object, so it is set before the store is made.
  PreferenceStore::SetMemoryOnly(true);
  {
    LogCapture log;
    PreferenceStore store(dir.path());
    store.SetInt("num_coins", 5);
    store.SetString("name", "Ann");
    store.DeleteKey("name");
    // Flush() and Save() report success although nothing is written, so callers need no special
    // case for this mode.
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsBackedByFile());
    EXPECT_EQ(store.GetInt("num_coins"), 5);
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
  }
  // Switched back before the end, because later stores in this process would otherwise stay
  // without a file.
  PreferenceStore::SetMemoryOnly(false);
  EXPECT_FALSE(std::filesystem::exists(File()));
  // Stores opened afterwards use their file again.
  PreferenceStore store(dir.path());
  EXPECT_TRUE(store.IsBackedByFile());
  // The value lived only as long as the memory-only store and did not carry over to the next one.
  EXPECT_FALSE(store.HasKey("num_coins"));
}

}  // namespace
