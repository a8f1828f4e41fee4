// AuthReplyChannel: hands a sign-in redirect delivered by the desktop (its handler
// for the game's custom scheme starts a second copy of the game with the address)
// to the copy that is running, over a Unix socket in a folder only the user can
// enter. The running game polls it once a frame, or only when its frame loop saw
// the socket become readable; nothing blocks.
//
// Only the user's own processes are heard (the peer's uid is checked), one address
// of at most 8 KiB per connection. What the address holds is never logged.
#pragma once

#include <functional>
#include <string>

namespace engine::auth {

class AuthReplyChannel {
 public:
  static constexpr std::size_t kMaxAddress = 8192;

  AuthReplyChannel() = default;
  ~AuthReplyChannel();
  AuthReplyChannel(const AuthReplyChannel&) = delete;
  AuthReplyChannel& operator=(const AuthReplyChannel&) = delete;

  // $XDG_RUNTIME_DIR/candy-reels/auth-reply.sock, else one under /tmp named for the user.
  [[nodiscard]] static std::string DefaultPath();

  // The running game's side; false (with a log line) when the socket cannot be made.
  bool Listen(const std::string& path);
  [[nodiscard]] bool Listening() const { return fd_ >= 0; }
  // The listening socket, readable while a sender waits (-1: not listening). A
  // loop that sleeps on it need only Poll() after it became readable.
  [[nodiscard]] int Fd() const { return fd_; }
  // Hands each address received since the last call to `onReply`.
  void Poll(const std::function<void(const std::string&)>& onReply);

  // The handler's side: false when no game listens there.
  [[nodiscard]] static bool Send(const std::string& path, const std::string& address);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace engine::auth
