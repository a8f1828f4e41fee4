#include "game/services/web_view_handler.h"

#include "engine/core/log.h"
#include "engine/render/screen.h"

namespace Game {

void WebViewHandler::SetUrl(std::string url) {
  _url = std::move(url);
  // An empty address has nothing to load; the bridge sets it just before closing.
  if (engine::WebView* view = _webView.Get(); view && !_url.empty()) view->Load(_url);
}

void WebViewHandler::OnEnable() {
  if (!_url.empty()) CreateWebView();
}

void WebViewHandler::OnDisable() { CloseWebView(); }

void WebViewHandler::OnDestroy() { CloseWebView(); }

void WebViewHandler::CreateWebView() {
  // One web view at a time.
  if (IsOpen()) CloseWebView();

  std::string error;
  engine::WebView* view = engine::WebView::CreateObject("WebView", &error);
  if (!view) {
    engine::LogError("WebViewHandler: no web view: " + error);
    return;
  }
  _webView = view;
  view->SetUserAgent(kUserAgent);

  // Held by handle: a view opened by hand on a handler that never became active
  // outlives it (no OnDestroy), and must then find no one.
  const engine::Ref<WebViewHandler> self(this);
  view->closeRequested = [self] {
    if (WebViewHandler* h = self.Get()) h->CloseWebView();
    return true;
  };
  view->pageStarted.Subscribe([self, view](const std::string& url) {
    if (WebViewHandler* h = self.Get()) h->OnPageLoad.Raise(view, url);
  });
  view->pageError.Subscribe([self, view](const std::string& /*url*/, int code, const std::string& message) {
    if (WebViewHandler* h = self.Get()) h->OnPageErrorReceived.Raise(view, code, message);
  });

  if (engine::RectTransform* rect = _webRect.Get()) {
    view->FollowRect(rect);
  } else {
    engine::LogWarning("WebViewHandler: no web rectangle set, the web view covers the screen");
    view->SetFrame({0.0f, 0.0f, float(engine::Screen::Width()), float(engine::Screen::Height())});
  }
  if (!_url.empty()) view->Load(_url);
  view->Show();
}

void WebViewHandler::CloseWebView() {
  engine::WebView* view = _webView.Get();
  _webView = {};
  if (!view) return;
  view->ClearCache();
  view->Close();  // silent from now on, though the object lives to the frame's end
  view->Object().Destroy();
}

}  // namespace Game
