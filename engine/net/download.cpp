/*
 * Turns a finished HttpResponse into a DownloadResult inside the completion callback: bytes and
 * content type are filled only for a 2xx reply, any other outcome gets an error text.
 */
#include "engine/net/download.h"

namespace engine {

HttpRequestId DownloadBytes(HttpClient& client, std::string_view url, std::function<void(DownloadResult)> onDone,
                            DownloadOptions options) {
  HttpRequest request;
  request.url = std::string(url);
  request.timeout = options.timeout;
  request.maxResponseBytes = options.maxBytes;
  request.maxRedirects = options.maxRedirects;
  return client.Send(std::move(request), [onDone = std::move(onDone)](HttpResponse& r) {
    DownloadResult result;
    result.status = r.status;
    if (!r.Completed()) {
      result.error = r.errorText;
    } else if (!r.Succeeded()) {
      result.error = "HTTP " + std::to_string(r.status);
    } else {
      result.ok = true;
      // The callback owns the response by now, so moving the body spares a copy of up to maxBytes.
      result.bytes = std::move(r.body);
      if (const std::string* type = r.FindHeader("Content-Type")) result.contentType = *type;
    }
    if (onDone) onDone(std::move(result));
  });
}

}  // namespace engine
