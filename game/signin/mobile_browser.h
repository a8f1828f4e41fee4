// The browser the sign-in client drives: MobileBrowser is the contract (open an
// address, wait for the reply that comes back to the redirect address) and
// WebViewBrowser opens it in the game's web view.
//
// WebViewBrowser watches every page the web view starts. An address counts as the
// redirect only when its scheme, host and path equal the redirect address's (so
// "quillmoor.demo://callback.evil.example/?code=..." or a page that merely carries
// the redirect address in its query does not); then loading stops, the web view
// closes and the query, with its "?", is the reply.
//
// Lifetime: the owner (AuthClient) outlives the bridge; the bridge subscribes to
// the web view handler once and unsubscribes when destroyed. A pending call whose
// reply never comes is ended by the sign-in reply watch with an empty reply.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace engine {
class WebView;
}
namespace Game {
class WebViewHandler;
}

enum class BrowserResultType { Success = 0, UserCancel = 1, UnknownError = 2 };

struct BrowserResult {
  BrowserResultType ResultType = BrowserResultType::Success;
  std::optional<std::string> Response;
};

struct BrowserOptions {
  std::string StartUrl;
  std::string EndUrl;
};

// The completion a browser call waits for.
struct PendingBrowserCall {
  std::optional<BrowserResult> result;
};

class MobileBrowser {
 public:
  MobileBrowser() = default;
  MobileBrowser(const MobileBrowser&) = delete;
  MobileBrowser& operator=(const MobileBrowser&) = delete;
  virtual ~MobileBrowser() = default;

  // Opens `options.StartUrl` and completes with the reply.
  virtual engine::Task<BrowserResult> InvokeAsync(BrowserOptions options);
  virtual void Launch(const std::string& url) = 0;
  virtual void Dismiss() {}
  // The redirect address the provider must send the reply to; the configured one
  // unless the bridge listens somewhere of its own.
  [[nodiscard]] virtual std::string RedirectFor(const std::string& configured) { return configured; }
  // Completes the pending call with `value` (none or empty included).
  void OnAuthReply(std::optional<std::string> value);
  [[nodiscard]] bool HasPendingCall() const { return _task && !_task->result; }

 protected:
  std::shared_ptr<PendingBrowserCall> _task;
};

class WebViewBrowser : public MobileBrowser {
 public:
  WebViewBrowser(Game::WebViewHandler* webViewHandler, std::string baseUrl, std::string logoutUrl);
  ~WebViewBrowser() override;

  void Launch(const std::string& url) override;
  void Dismiss() override;

  // True when `url` is `redirect` with only a query (or fragment) added: scheme,
  // host, port and path compared exactly, after parsing.
  [[nodiscard]] static bool IsRedirect(const std::string& url, const std::string& redirect);
  // The query of `url` with its "?", or the empty text.
  [[nodiscard]] static std::string QueryOf(const std::string& url);

 private:
  void _webViewHandler_OnPageLoad(engine::WebView* webView, const std::string& url);
  void _webViewHandler_OnPageErrorReceived(engine::WebView* webView, int errorCode, const std::string& errorMessage);
  void Unsubscribe();

  engine::Ref<Game::WebViewHandler> _webViewHandler;
  std::string _baseUrl;
  std::string _logoutUrl;
  engine::EventToken pageLoadToken_ = 0;
  engine::EventToken pageErrorToken_ = 0;
};
