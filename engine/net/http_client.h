// HTTP client on libcurl's multi interface. Requests never block the frame loop:
// the app calls Poll() once per frame, and completions are delivered from there.
//
// Sections: request and response values · the client.
//
// Safety rules that no caller can turn off: TLS peer and host name verification,
// only http and https (for redirects too), loopback never through a proxy, and
// nothing about a request's body or headers (authorization included) is logged.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ---- Request and response values --------------------------------------------

enum class HttpMethod { Get, Post };

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // sent with Post
  // Whole transfer, connecting included.
  std::chrono::milliseconds timeout{30000};
  std::chrono::milliseconds connectTimeout{10000};
  // 0 keeps a 3xx as the response; otherwise that many redirects are followed.
  int maxRedirects = 0;
  // A reply body larger than this ends the transfer with TooLarge, unless
  // truncateLargeResponse: then the reply counts with its status and the first
  // maxResponseBytes of its body (the rest is not read).
  std::size_t maxResponseBytes = std::size_t{16} << 20;
  bool truncateLargeResponse = false;
};

enum class HttpError {
  None,  // a reply arrived; see status
  Timeout,
  Connect,  // refused, unreachable, name not resolved
  Tls,      // handshake or certificate verification failed
  TooLarge,
  BadRequest,  // malformed address or a scheme other than http/https
  Other,
};

struct HttpResponse {
  HttpError error = HttpError::None;
  std::string errorText;            // empty when error is None
  long status = 0;                  // 0 when no reply arrived
  std::vector<HttpHeader> headers;  // of the final reply, in arrival order
  std::string body;
  // The body was cut at maxResponseBytes (truncateLargeResponse only).
  bool bodyTruncated = false;

  // A reply arrived (whatever its status).
  [[nodiscard]] bool Completed() const { return error == HttpError::None; }
  // A reply with a 2xx status.
  [[nodiscard]] bool Succeeded() const { return Completed() && status >= 200 && status < 300; }
  // First header of that name (case-insensitive), or nullptr.
  [[nodiscard]] const std::string* FindHeader(std::string_view name) const;
};

// 0 is never a valid id.
using HttpRequestId = std::uint64_t;
// The response may be moved from; it is not used after the callback.
using HttpCallback = std::function<void(HttpResponse&)>;

// ---- The client ---------------------------------------------------------------

// Lifetime: callbacks run only inside Poll(), on the thread that calls it, and may
// send or cancel requests. A cancelled request's callback is never called; the
// destructor cancels everything still pending, so an owner that outlives its
// client needs no clean-up, and an owner that dies first cancels its ids.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a request; it starts at the next Poll(). Returns its id. A request that
  // cannot even be set up still completes (with an error) through the callback.
  HttpRequestId Send(HttpRequest request, HttpCallback onDone);

  // Drops a pending request; its callback will not be called. False if the id is
  // unknown or already completed.
  bool Cancel(HttpRequestId id);

  // Moves transfers on without blocking and calls the callbacks of those that ended.
  void Poll();

  // Blocks up to `max` until a transfer has something to do. For tests and tools
  // that have no frame loop; the game never calls it.
  void Wait(std::chrono::milliseconds max);

  [[nodiscard]] std::size_t PendingCount() const;

  // Certificates to trust instead of the system's (tests use their own CA).
  // Empty restores the system store. Applies to requests sent afterwards.
  void SetCaFile(std::string path);
  void SetUserAgent(std::string userAgent);

  // One problem the TLS stack's chain verification found during a handshake.
  struct CertificateProblem {
    int depth = 0;                   // 0: the server's own certificate
    int code = 0;                    // the TLS stack's verification error code
    std::string text;                // its description
    std::string subject;             // of the certificate at `depth`
    bool revocationUnknown = false;  // only the revocation status could not be determined
  };
  // Process-wide: asked for each chain problem of every handshake; true lets the
  // handshake go on despite that problem. Without a check every problem fails the
  // request. The host name check comes after and is never affected.
  using CertificateCheck = std::function<bool(const CertificateProblem&)>;
  static void SetCertificateCheck(CertificateCheck check);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The address without query, fragment or user info: safe to log.
[[nodiscard]] std::string RedactUrl(std::string_view url);

}  // namespace engine
