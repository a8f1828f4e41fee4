// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread accepts, one thread per
// connection reads a request, asks the handler for the reply and closes. A reply can
// also hang (no answer until the client gives up or the server stops).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

struct ServerRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Value of the first header of that name (case-insensitive), or "".
  [[nodiscard]] std::string Header(std::string_view name) const;
};

struct ServerReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool hang = false;
  bool noLength = false;  // no Content-Length: the body ends when the connection closes

  [[nodiscard]] static ServerReply Hang() {
    ServerReply r;
    r.hang = true;
    return r;
  }
};

// A connection's byte stream; plain TCP unless the test wraps it (TLS).
class ServerStream {
 public:
  virtual ~ServerStream() = default;
  virtual bool Handshake() { return true; }
  // Bytes read, 0 at the end, -1 on error or when the server stops.
  virtual long Read(char* buffer, std::size_t size) = 0;
  virtual bool Write(std::string_view data) = 0;
};
using StreamFactory = std::function<std::unique_ptr<ServerStream>(int fd, const std::atomic<bool>& stopping)>;

class LoopbackHttpServer {
 public:
  using Handler = std::function<ServerReply(const ServerRequest&)>;

  // Listens on 127.0.0.1 at `port` (0: a free one). Handler calls come from server threads.
  explicit LoopbackHttpServer(Handler handler, StreamFactory streams = {}, int port = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string Url(std::string_view path = "/") const;
  void SetHandler(Handler handler);
  [[nodiscard]] std::vector<ServerRequest> Requests() const;
  [[nodiscard]] std::size_t RequestCount() const;
  // Connections whose client went away while the reply was held back.
  [[nodiscard]] int AbandonedHangs() const { return abandonedHangs_.load(); }

  // Stops accepting and joins every thread.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> abandonedHangs_{0};
  mutable std::mutex mutex_;
  Handler handler_;
  StreamFactory streams_;
  std::vector<ServerRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptThread_;
};

// Waits until the socket can be read; false once `stopping` is set or on error.
[[nodiscard]] bool WaitReadable(int fd, const std::atomic<bool>& stopping);

// A port on 127.0.0.1 where nothing listens (bound, then closed).
[[nodiscard]] int UnusedPort();

}  // namespace nettest
