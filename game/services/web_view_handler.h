// WebViewHandler: the game's in-app web view. Activating its object with an address
// set opens a web view over `_webRect` and loads the address; deactivating the
// object closes it. Page starts and page errors are passed on as events; the page's
// own close request closes the web view but leaves this component active.
// The sign-in browser bridge is its only user.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/platform/webview/web_view.h"
#include "engine/ui/rect_transform.h"

namespace Game {

class WebViewHandler : public engine::Component {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like Gecko) "
      "Version/11.0 Mobile/15A356 Safari/604.1";

  // --- configured -------------------------------------------------------------------
  engine::Ref<engine::RectTransform> _webRect;  // the screen area the web view covers
  std::string _url;                             // address to show (see Url)

  // --- state --------------------------------------------------------------------------
  engine::Ref<engine::WebView> _webView;  // none while closed

  // --- events (raised during the frame, from the web view's notifications) ------------
  engine::Event<engine::WebView*, const std::string&> OnPageLoad;                // webView, url
  engine::Event<engine::WebView*, int, const std::string&> OnPageErrorReceived;  // webView, errorCode, errorMessage

  [[nodiscard]] const std::string& Url() const { return _url; }
  // Stores the address and, while a web view is open, loads it there.
  void SetUrl(std::string url);

  // Opens a web view (closing any open one first); when the platform cannot make
  // one, the reason goes to the log and the handler stays closed.
  void CreateWebView();
  void CloseWebView();
  [[nodiscard]] bool IsOpen() const { return _webView.Alive(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace Game
