// Fetching a file's bytes (an account picture, say) over the polled HTTP client.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"

namespace engine {

struct DownloadResult {
  bool ok = false;
  long status = 0;
  std::string bytes;        // the body, only when ok
  std::string contentType;  // as the server named it, may be empty
  std::string error;        // why not ok
};

struct DownloadOptions {
  std::chrono::milliseconds timeout{30000};
  std::size_t maxBytes = std::size_t{10} << 20;
  int maxRedirects = 5;
};

// Sends a GET that follows redirects; ok only for a 2xx reply. The callback runs
// from client.Poll(); the id cancels it like any other request.
HttpRequestId DownloadBytes(HttpClient& client, std::string_view url, std::function<void(DownloadResult)> onDone,
                            DownloadOptions options = {});

}  // namespace engine
