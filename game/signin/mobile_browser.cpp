/*
 * Matches a waiting InvokeAsync with a reply through a shared PendingBrowserCall, and drives that
 * from the web view's page events. Launch shows the page and subscribes; the page-load handler
 * compares each started page with the sign-in and sign-out redirect addresses. On a match it stops
 * the load, hides the view and calls OnAuthReply, which lets the waiting coroutine resume. Other
 * pages load undisturbed.
 */
#include "game/signin/mobile_browser.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/webview/web_address.h"
#include "engine/platform/webview/web_view.h"
#include "game/services/web_view_handler.h"

// ---- MobileBrowser -----------------------------------------------------------------

engine::Task<BrowserResult> MobileBrowser::InvokeAsync(BrowserOptions options) {
  auto call = std::make_shared<PendingBrowserCall>();
  // Set before Launch, so a reply that arrives while the page is being opened finds its call. A
  // newer call takes over the slot, and OnAuthReply then reaches only that one.
  _task = call;
  Launch(options.StartUrl);
  PendingBrowserCall* pending = call.get();
  // A named awaiter: GCC 12 mishandles temporaries that own things inside co_await.
  engine::WaitUntil replied([pending] { return pending->result.has_value(); });
  co_await replied;
  co_return *call->result;
}

void MobileBrowser::OnAuthReply(std::optional<std::string> value) {
  // The reply carries the authorization code: only that it came is logged.
  engine::LogInfo(std::string("MobileBrowser: reply received") + (value && !value->empty() ? "" : " (empty)"));
  // _task stays set after completion, so the result test is what makes the first reply win and a
  // second one be ignored.
  if (!_task || _task->result) {
    engine::LogError("MobileBrowser: a reply came for no waiting call; ignored");
    return;
  }
  // The type is Success even without a value; callers have to look at Response.
  _task->result = BrowserResult{BrowserResultType::Success, std::move(value)};
}

// ---- WebViewBrowser -------------------------------------------------------------------

WebViewBrowser::WebViewBrowser(Game::WebViewHandler* webViewHandler, std::string baseUrl, std::string logoutUrl)
    : _webViewHandler(webViewHandler), _baseUrl(std::move(baseUrl)), _logoutUrl(std::move(logoutUrl)) {}

WebViewBrowser::~WebViewBrowser() { Unsubscribe(); }

// The handlers capture `this`, so they must be gone before the bridge is. If the web view handler
// no longer exists, only the tokens are reset.
void WebViewBrowser::Unsubscribe() {
  if (Game::WebViewHandler* h = _webViewHandler.Get()) {
    h->OnPageLoad.Unsubscribe(pageLoadToken_);
    h->OnPageErrorReceived.Unsubscribe(pageErrorToken_);
  }
  pageLoadToken_ = pageErrorToken_ = 0;
}

bool WebViewBrowser::IsRedirect(const std::string& url, const std::string& redirect) {
  const std::optional<engine::WebAddress> page = engine::WebAddress::Parse(url);
  const std::optional<engine::WebAddress> target = engine::WebAddress::Parse(redirect);
  if (!page || !target) return false;
  // An empty path and "/" name the same place (providers add the slash when they
  // append the query); anything else must be equal.
  auto path = [](const std::string& p) { return p.empty() ? std::string("/") : p; };
  return page->scheme == target->scheme && page->hasAuthority == target->hasAuthority &&
         page->userInfo == target->userInfo && page->host == target->host && page->port == target->port &&
         path(page->path) == path(target->path);
}

std::string WebViewBrowser::QueryOf(const std::string& url) {
  const std::optional<engine::WebAddress> page = engine::WebAddress::Parse(url);
  if (!page || !page->query) return {};
  return "?" + *page->query;
}

void WebViewBrowser::Launch(const std::string& url) {
  Game::WebViewHandler* handler = _webViewHandler.Get();
  // Nothing is shown in this case, and a call already waiting stays pending until OnAuthReply is
  // called.
  if (!handler) {
    engine::LogError("WebViewBrowser: no web view handler; the sign-in page cannot be shown");
    return;
  }
  handler->SetUrl(url);
  handler->Object().SetActive(true);
  // Once per bridge, not once per launch: a second subscription would hand every
  // page start over twice.
  if (pageLoadToken_ == 0) {
    pageLoadToken_ = handler->OnPageLoad.Subscribe(
        [this](engine::WebView* view, const std::string& page) { _webViewHandler_OnPageLoad(view, page); });
    pageErrorToken_ =
        handler->OnPageErrorReceived.Subscribe([this](engine::WebView* view, int code, const std::string& message) {
          _webViewHandler_OnPageErrorReceived(view, code, message);
        });
  }
}

void WebViewBrowser::_webViewHandler_OnPageLoad(engine::WebView* webView, const std::string& url) {
  // By default both redirect addresses are equal, so a sign-out also takes this branch and its
  // query, with the state, reaches LogoutAsync.
  if (IsRedirect(url, _baseUrl)) {
    if (webView) webView->StopLoading();
    Dismiss();
    OnAuthReply(QueryOf(url));
  } else if (IsRedirect(url, _logoutUrl)) {
    if (webView) webView->StopLoading();
    Dismiss();
    OnAuthReply(std::nullopt);
  }
}

// The call stays pending after a page error, and a later redirect can still complete it.
void WebViewBrowser::_webViewHandler_OnPageErrorReceived(engine::WebView*, int errorCode,
                                                         const std::string& errorMessage) {
  engine::LogError("WebViewBrowser: page error " + std::to_string(errorCode) + ": " + errorMessage);
}

// Hides the view without completing the call, which is why the page-load handler calls OnAuthReply
// itself afterwards.
void WebViewBrowser::Dismiss() {
  if (Game::WebViewHandler* handler = _webViewHandler.Get()) {
    handler->SetUrl("");
    handler->Object().SetActive(false);
  }
  MobileBrowser::Dismiss();
}
