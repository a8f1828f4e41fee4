/*
 * Serves HTTP/1.1 on the loopback interface for tests, with one thread accepting and one more per
 * connection. Each connection carries a single request, which is parsed, logged, passed to the
 * handler and answered before the socket is closed. The mutex guards the request log, the handler
 * and the list of connection threads. Waiting reads keep checking the stop flag, which lets Stop()
 * join the threads even when a client stays silent.
 */
#include "tests/engine/net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace nettest {
namespace {

// Changes ASCII letters only, independent of the locale, which is enough for comparing header
// names.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 303: return "See Other";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Other codes get a filler text: a 201 goes out as "201 Status". Clients act on the number.
    default: return "Status";
  }
}

class PlainStream final : public ServerStream {
 public:
  PlainStream(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
  long Read(char* buffer, std::size_t size) override {
    // Callers see three outcomes: a positive count, 0 when the peer has closed, and -1 on an error
    // or a stop.
    if (!WaitReadable(fd_, stopping_)) return -1;
    return long(::recv(fd_, buffer, size, 0));
  }
  bool Write(std::string_view data) override {
    while (!data.empty()) {
      // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed peer into an error return instead of a SIGPIPE that would end the test process.
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(std::size_t(n));
    }
    return true;
  }

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

// Checks the stop flag every 20 ms.
bool WaitReadable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping.load()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 20);
    if (r > 0) return true;
    // A signal that interrupts poll() is no failure, so the wait goes on.
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

std::string ServerRequest::Header(std::string_view name) const {
  std::string wanted = Lower(name);
  for (const auto& [k, v] : headers)
    if (Lower(k) == wanted) return v;
  return {};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, StreamFactory streams, int port)
    : handler_(std::move(handler)), streams_(std::move(streams)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  // Lets a test reopen a fixed port while old connections on it are still in TIME_WAIT.
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(std::uint16_t(port));
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("bind/listen failed on port " + std::to_string(port));
  }
  // With port 0 the kernel picks a free one, so the real number has to be read back for Url().
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since the loop uses the listening socket at once.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Stop() {
  // The exchange makes a repeated call return at once, such as the destructor's after an explicit
  // Stop().
  if (stopping_.exchange(true)) return;
  // Once the accept thread is gone, no connection can be added to the list taken below.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(connections_);
  }
  // Joined without the lock, because a connection thread may still need the mutex to log its
  // request and would otherwise never finish.
  for (std::thread& t : threads) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  // Affects requests logged from now on; one already being handled keeps the copy it took.
  handler_ = std::move(handler);
}

std::vector<ServerRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LoopbackHttpServer::AcceptLoop() {
  while (WaitReadable(listenFd_, stopping_)) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackHttpServer::Serve(int fd) {
  std::unique_ptr<ServerStream> stream =
      streams_ ? streams_(fd, stopping_) : std::make_unique<PlainStream>(fd, stopping_);
  auto finish = [&] {
    // The stream works on fd, so it goes first, while the descriptor is still open.
    stream.reset();
    ::close(fd);
  };
  if (!stream || !stream->Handshake()) return finish();

  // Head up to the blank line, then Content-Length bytes of body.
  std::string data;
  char buf[16384];
  std::size_t headEnd;
  // Searching the whole buffer after each read finds a blank line even if it was split between two
  // reads.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    long n = stream->Read(buf, sizeof buf);
    if (n <= 0) return finish();
    data.append(buf, std::size_t(n));
  }
  ServerRequest req;
  std::string_view head(data.data(), headEnd);
  std::size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  std::size_t sp1 = requestLine.find(' ');
  std::size_t sp2 = requestLine.find(' ', sp1 + 1);
  req.method = std::string(requestLine.substr(0, sp1));
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
  // position 4.
  req.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    // The head was cut before its final line break, so the last header runs to the end.
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      req.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    pos = end + 2;
  }
  // Without the header this parses an empty string to 0, and no further body is awaited.
  std::size_t length = std::strtoul(req.Header("Content-Length").c_str(), nullptr, 10);
  // The reads above may already have picked up the start of the body; the 4 skips the blank line.
  req.body = data.substr(headEnd + 4);
  while (req.body.size() < length) {
    long n = stream->Read(buf, sizeof buf);
    if (n <= 0) return finish();
    req.body.append(buf, std::size_t(n));
  }

  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(req);
    // Calling a copy outside the lock lets a handler take its time, or use the server's own
    // methods, without blocking other threads.
    handler = handler_;
  }
  ServerReply reply = handler ? handler(req) : ServerReply{};
  if (reply.hang) {
    // Hold the reply until the client closes the connection (or the server stops).
    while (true) {
      long n = stream->Read(buf, sizeof buf);
      // Only a close by the client counts; a stop makes Read return -1 and leaves the counter
      // alone.
      if (n == 0) abandonedHangs_.fetch_add(1);
      if (n <= 0) break;
    }
    return finish();
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  bool hasLength = false;
  for (const auto& [k, v] : reply.headers) {
    out += k + ": " + v + "\r\n";
    if (Lower(k) == "content-length") hasLength = true;
  }
  if (!hasLength && !reply.noLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  // Announcing the close matters most with noLength, where the end of the connection is what ends
  // the body.
  out += "Connection: close\r\n\r\n";
  out += reply.body;
  stream->Write(out);
  finish();
}

// Binds to port 0 so that the kernel picks a free port, then closes the socket and returns the
// number with nothing listening on it.
int UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace nettest
