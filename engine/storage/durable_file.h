// Small POSIX file helpers for the append-only logs kept in the data folder
// (the analytics queue, the purchase ledger) and for files written whole
// (replays, simulator reports): whole writes, appends, and replacing a file so
// that a crash leaves either the old or the new one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::DurableFile {

// Writes all of `data`, retrying short writes and interrupts.
[[nodiscard]] bool WriteAll(int fd, std::string_view data);
// Opens (creating, owner-only) for appending; -1 on failure.
[[nodiscard]] int OpenForAppend(const std::filesystem::path& path);
// A rename or a new file is durable only once its folder is synced.
void SyncFolder(const std::filesystem::path& folder);
// Writes `content` to "<path>.tmp", syncs it and renames it over `path`, then
// syncs the folder. The new file gets `mode` (less the umask): owner-only by
// default, 0644 for files meant to be shared. On failure the temporary file is
// removed, `path` is left as it was and errno says why.
[[nodiscard]] bool Replace(const std::filesystem::path& path, std::string_view content, mode_t mode = 0600);
// Writes a file that must not exist yet (O_EXCL), synced with its folder.
[[nodiscard]] bool WriteNew(const std::filesystem::path& path, std::string_view content);

// The whole file; empty for a missing one, none when it exists but cannot be read.
[[nodiscard]] std::optional<std::string> ReadAll(const std::filesystem::path& path);
// Calls `line` for each line of `content` (numbered from 1, without its "\n"
// or a "\r" before it); a last line without "\n" counts too.
void ForEachLine(std::string_view content, const std::function<void(std::string_view line, std::size_t number)>& line);

}  // namespace engine::DurableFile
