/*
 * Writes and reads whole files through POSIX descriptors and standard streams. Replace and
 * WriteNew share one write, sync and close step, then sync the parent folder so the new name lasts
 * too. OpenForAppend hands its descriptor to the caller, who closes it and decides when to sync.
 * ForEachLine splits text already in memory, such as what ReadAll returns.
 */
#include "engine/storage/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine::DurableFile {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // If 4 of 10 bytes were taken, the next pass writes the remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int OpenForAppend(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened is skipped and the caller is not told.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

namespace {

// Writes, syncs and closes; false if any step failed (the descriptor is closed either way).
bool WriteSyncClose(int fd, std::string_view content) {
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  // close comes first in the condition, so it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  return ok;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  // A bare "log.txt" has no parent, and an empty path could not be opened for syncing.
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool Replace(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  std::filesystem::path tmp = path;
  // Staying in the same folder keeps the rename within one file system.
  tmp += ".tmp";
  std::error_code ec;
  // A temporary left by a crash would keep its own mode (and could be a link): start afresh.
  std::filesystem::remove(tmp, ec);
  bool ok = WriteSyncClose(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode), content);
  int cause = ok ? 0 : errno;
  if (ok) {
    std::filesystem::rename(tmp, path, ec);
    ok = !ec;
    cause = ec.value();
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    // Set last, because the removal above may change errno.
    errno = cause;
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}

bool WriteNew(const std::filesystem::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (!WriteSyncClose(fd, content)) {
    // Only a file this call created is removed; an existing one was never opened.
    if (fd >= 0) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return std::move(all).str();
}

void ForEachLine(std::string_view content, const std::function<void(std::string_view, std::size_t)>& line) {
  std::size_t number = 0;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view text = content.substr(pos, end - pos);
    // Without a final newline this lands one past the end, which ends the loop. "a\r\n\nb" gives
    // "a" as 1, an empty line as 2 and "b" as 3; "a\n" gives one line.
    pos = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text, ++number);
  }
}

}  // namespace engine::DurableFile
