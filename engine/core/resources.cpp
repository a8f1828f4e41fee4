/*
 * Joins relative names to one process-wide root and reads the files whole. Both loaders and Exists
 * go through Resolve, which checks the name first and then that a regular file is there. A refused
 * name and an absent file both come back empty; only the refusal is logged.
 */
#include "engine/core/resources.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"

#ifndef TESSEL_RESOURCE_DIR
#define TESSEL_RESOURCE_DIR "resources"
#endif

namespace engine {
namespace {

std::filesystem::path& RootPath() {
  // The environment is read once, on first use; an empty variable counts as unset. SetRoot
  // replaces the result.
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("TESSEL_RESOURCES"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(TESSEL_RESOURCE_DIR);
  }();
  return root;
}

bool SafeRelative(std::string_view file) {
  if (file.empty()) return false;
  const std::filesystem::path p{std::string(file)};
  if (p.is_absolute() || p.has_root_name()) return false;
  // Compares whole components: "a..b" passes, while "a/../b" is refused even though it stays
  // inside the root.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

// In one read of the file's size: a character at a time showed in start-up
// profiles (the game's sounds are megabytes).
template <typename Buffer>
std::optional<Buffer> ReadAll(const std::filesystem::path& p) {
  // Opening at the end makes tellg return the file's size.
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  Buffer out(std::size_t(size), 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
  // Drops the zero-filled tail if fewer bytes arrived than the size promised.
  out.resize(std::size_t(in.gcount()));
  return out;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) { RootPath() = std::move(root); }
const std::filesystem::path& Resources::Root() { return RootPath(); }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view file) {
  if (!SafeRelative(file)) {
    LogWarning("Refused resource path: " + std::string(file));
    return std::nullopt;
  }
  std::filesystem::path p = RootPath() / std::filesystem::path(std::string(file));
  // With an error code, a failed file query counts as no file instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  for (const char* ext : {".json", ".txt"}) {
    // The extension is appended, so "a.b" looks for "a.b.json". Once that file resolves, .txt is
    // not tried, even if reading fails.
    if (auto p = Resolve(std::string(path) + ext)) return ReadAll<std::string>(*p);
  }
  return std::nullopt;
}

bool Resources::Exists(std::string_view path) {
  return Resolve(std::string(path) + ".json").has_value() || Resolve(std::string(path) + ".txt").has_value();
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBinary(std::string_view file) {
  auto p = Resolve(file);
  if (!p) return std::nullopt;
  return ReadAll<std::vector<std::uint8_t>>(*p);
}

}  // namespace engine
