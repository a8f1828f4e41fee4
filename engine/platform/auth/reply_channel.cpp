#include "engine/platform/auth/reply_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace engine::auth {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un& out) {
  std::memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof out.sun_path) return false;
  std::memcpy(out.sun_path, path.c_str(), path.size());
  return true;
}

// The socket's folder: made 0700, and refused when it belongs to someone else.
bool PrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  return chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::string AuthReplyChannel::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path base = runtime && *runtime
                                         ? std::filesystem::path(runtime) / "candy-reels"
                                         : std::filesystem::path("/tmp") / ("candy-reels-" + std::to_string(getuid()));
  return (base / "auth-reply.sock").string();
}

AuthReplyChannel::~AuthReplyChannel() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(path_.c_str());
  }
}

bool AuthReplyChannel::Listen(const std::string& path) {
  sockaddr_un address{};
  if (!MakeAddress(path, address) || !PrivateFolder(std::filesystem::path(path).parent_path())) {
    LogWarning("AuthReplyChannel: no private folder for " + path);
    return false;
  }
  // A socket left by a game that did not end cleanly: nobody answers there.
  if (!Send(path, "")) unlink(path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    LogWarning(std::string("AuthReplyChannel: cannot listen: ") + std::strerror(errno));
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  fd_ = fd;
  path_ = path;
  return true;
}

void AuthReplyChannel::Poll(const std::function<void(const std::string&)>& onReply) {
  if (fd_ < 0) return;
  for (int i = 0; i < 4; ++i) {
    // Asked each time a caller looks (every frame, unless its loop sleeps on the
    // socket): a poll costs far less than an accept that finds nobody (the
    // kernel makes and frees a file for it).
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return;
    const int client = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool own = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    std::string text;
    if (own) {
      // The sender writes at once and closes; a short wait covers a slow one.
      for (int round = 0; round < 20 && text.size() <= kMaxAddress; ++round) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[1024];
        const ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, std::size_t(n));
      }
    } else {
      LogWarning("AuthReplyChannel: refused a connection from another user");
    }
    close(client);
    if (own && !text.empty() && text.size() <= kMaxAddress) onReply(text);
  }
}

bool AuthReplyChannel::Send(const std::string& path, const std::string& address) {
  sockaddr_un target{};
  if (!MakeAddress(path, target) || address.size() > kMaxAddress) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
  std::size_t sent = 0;
  while (ok && sent < address.size()) {
    const ssize_t n = write(fd, address.data() + sent, address.size() - sent);
    if (n <= 0)
      ok = false;
    else
      sent += std::size_t(n);
  }
  close(fd);
  return ok;
}

}  // namespace engine::auth
