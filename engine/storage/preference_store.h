// The key-value preference store: int and string values by key, in SQLite
// ("prefs.sqlite") inside a data folder.
//
// Reads come from memory (everything is loaded when the store opens). Writes go to
// memory and to a pending set. A writer thread owns the database connection and
// does every write, so the game's frames never wait on the disk:
//   - HandOver() passes the pending set to the writer, which commits it in one
//     transaction (synchronous=NORMAL: in the kernel at once, on the disk soon).
//     The frame loop calls it at the end of every frame, so a killed process
//     loses at most the last moments' writes, and never corrupts the file.
//   - SaveSoon() asks for the next hand-over to be made durable (fsynced) as well;
//     the caller does not wait. For balances changed during play.
//   - Flush() and Save() hand over and wait for the writer: Flush() until the
//     changes are committed, Save() until everything so far is durable, even
//     against a power cut. Their result says whether that worked, so a caller
//     that must tell someone "it is stored" (a paid purchase) waits on Save().
// A file that is corrupt or not ours is moved aside with a warning and a fresh
// store opens; a failed write is logged once and stays pending: the writer tries
// again by itself, at once when a caller waits on it.
//
// Lifetime:
//   - A PreferenceStore object owns its writer thread. Its destructor saves and
//     waits for that. Stores on different folders are independent; two live stores
//     on the same folder are not supported (each would overwrite the other's
//     changes).
//   - Instance() is the store the game uses: the one on DataFolder::Resolve(). It
//     opens on first use and reopens when the data folder changes (tests point
//     TESSEL_DATA_DIR at a fresh folder each). A reference from Instance() is valid
//     until the next Instance() or CloseInstance() call, so do not keep it.
//   - CloseInstance() saves and closes it; the app calls it on quit.
//   - A forked child does not use the stores it inherited (their writer stayed in
//     the parent): Instance() opens the folder afresh there.
//   - Call it from one thread (the main thread); the writer is internal.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PreferenceStore {
 public:
  // The file inside the folder.
  static constexpr const char* kFileName = "prefs.sqlite";

  explicit PreferenceStore(std::filesystem::path folder);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key holding the other type reads as absent.
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Passes the pending changes to the writer; never waits on the disk, and is
  // cheap when there are none.
  void HandOver();
  // The next hand-over also makes everything so far durable; returns at once.
  void SaveSoon();
  // Hands over and waits until the writer has committed everything. Returns
  // false if that failed (the changes stay pending).
  bool Flush();
  // Hands over and waits until everything so far is durable. Returns false if
  // that failed (the changes stay pending).
  bool Save();

  [[nodiscard]] const std::filesystem::path& Folder() const;
  // False while the store works from memory only (no database could be opened).
  [[nodiscard]] bool IsBackedByFile() const;

  // Process-wide: stores opened from now on keep everything in memory and write
  // no file (a headless run whose results do not depend on what is kept, such as
  // the simulator's plays). Off by default.
  static void SetMemoryOnly(bool memoryOnly);

  [[nodiscard]] static PreferenceStore& Instance();
  // Hands the global store's changes over if one is open (never opens one). End
  // of every frame.
  static void FlushInstance();
  static void CloseInstance();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
