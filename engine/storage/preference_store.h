// The key-value preference store: int and string values by key, in SQLite
// ("prefs.sqlite") inside a data folder.
//
// Reads come from memory (everything is loaded when the store opens). Writes go to
// memory and to a pending set; Flush() writes the pending set in one transaction
// and is called at the end of every frame, so a crash loses at most that frame's
// writes. Save() flushes and syncs to disk, so nothing saved is lost, not even to a
// power cut. A file that is corrupt or not ours is moved aside with a warning and a
// fresh store opens; a failed write is logged and stays pending for the next try.
//
// Lifetime:
//   - A PreferenceStore object owns its connection. Its destructor saves. Stores on
//     different folders are independent; two live stores on the same folder are
//     not supported (each would overwrite the other's changes).
//   - Instance() is the store the game uses: the one on DataFolder::Resolve(). It
//     opens on first use and reopens when the data folder changes (tests point
//     TESSEL_DATA_DIR at a fresh folder each). A reference from Instance() is valid
//     until the next Instance() or CloseInstance() call, so do not keep it.
//   - CloseInstance() saves and closes it; the app calls it on quit.
//   - Main thread only.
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

  // Writes the pending changes in one transaction; cheap when there are none.
  // Returns false if they could not be written (they stay pending).
  bool Flush();
  // Flush, then make everything written so far durable.
  bool Save();

  [[nodiscard]] const std::filesystem::path& Folder() const;
  // False while the store works from memory only (no database could be opened).
  [[nodiscard]] bool IsBackedByFile() const;

  // Process-wide: stores opened from now on keep everything in memory and write
  // no file (a headless run whose results do not depend on what is kept, such as
  // the simulator's plays). Off by default.
  static void SetMemoryOnly(bool memoryOnly);

  [[nodiscard]] static PreferenceStore& Instance();
  // Flushes the global store if one is open (never opens one). End of every frame.
  static void FlushInstance();
  static void CloseInstance();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
