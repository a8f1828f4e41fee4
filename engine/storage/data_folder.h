// The per-user data folder that every persistent service shares (preferences,
// analytics queue, purchase ledger). First match wins:
//   1. the folder given to Set() (the app passes its --data-dir flag here),
//   2. the TESSEL_DATA_DIR environment variable,
//   3. SDL_GetPrefPath("Tessel", "Quillmoor").
// The environment is read on every call, so tests that point TESSEL_DATA_DIR at a
// fresh folder get a fresh folder. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace engine {

class DataFolder {
 public:
  // An empty path clears the override.
  static void Set(std::filesystem::path path);
  // The folder, created if missing (a failure to create it is logged; the path is
  // still returned and the services that use it report their own errors).
  [[nodiscard]] static std::filesystem::path Get();
  // The folder as Get() would return it, without touching the file system.
  [[nodiscard]] static std::filesystem::path Resolve();
  // Changes whenever Set() is called, so callers can skip resolving again.
  [[nodiscard]] static std::uint64_t SetCount();
};

}  // namespace engine
