/*
 * Settles on one folder path and, on request, makes sure it exists. Set stores a cleaned override,
 * Resolve picks the path from the current inputs, and Get adds the creation step. The override is
 * shared under one mutex, while the call counter is atomic, so polling it takes no lock.
 */
#include "engine/storage/data_folder.h"

#include <atomic>

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}

std::filesystem::path& Override() {
  static std::filesystem::path p;
  return p;
}

// "a/b/" and "a/b" must compare equal: callers compare folders to notice a change.
std::filesystem::path Clean(std::filesystem::path p) {
  // If no absolute form can be found, the path is still normalised as given. "a/b/" ends in an
  // empty file name, so its parent "a/b" is taken; the root has no shorter form and stays.
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  if (!ec) p = std::move(abs);
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

// SDL creates the folder on every call, so the answer is kept.
const std::filesystem::path& DefaultFolder() {
  // Runs once, so a fallback choice also lasts for the life of the process.
  static const std::filesystem::path folder = [] {
    if (char* sdl = SDL_GetPrefPath("Tessel", "Quillmoor")) {
      std::filesystem::path p = Clean(sdl);
      SDL_free(sdl);
      return p;
    }
    // No usable home folder: keep the data next to where the game runs.
    std::filesystem::path p = Clean(std::filesystem::path("quillmoor-data"));
    LogWarning(std::string("data folder: no per-user folder (") + SDL_GetError() + "); using " + p.string());
    return p;
  }();
  return folder;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> g_setCount{0};
}

std::uint64_t DataFolder::SetCount() { return g_setCount.load(std::memory_order_relaxed); }

void DataFolder::Set(std::filesystem::path path) {
  // Counts calls, not changes: setting the same path again still raises it.
  g_setCount.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(Mutex());
  Override() = path.empty() ? std::filesystem::path() : Clean(std::move(path));
}

std::filesystem::path DataFolder::Resolve() {
  {
    std::lock_guard lock(Mutex());
    if (!Override().empty()) return Override();
  }
  // A variable set to an empty text counts as unset.
  if (const char* env = std::getenv("TESSEL_DATA_DIR"); env && *env) return Clean(env);
  std::lock_guard lock(Mutex());
  return DefaultFolder();
}

std::filesystem::path DataFolder::Get() {
  std::filesystem::path folder = Resolve();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) LogWarning("data folder: cannot create " + folder.string() + ": " + ec.message());
  return folder;
}

}  // namespace engine
