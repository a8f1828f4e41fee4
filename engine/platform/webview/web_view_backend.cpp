#include "engine/platform/webview/web_view_backend.h"

#include "engine/platform/webview/native_web_view.h"

#ifdef TESSEL_HAVE_WEBKITGTK
#include "engine/platform/webview/webkit_gtk_backend.h"
#endif

namespace engine {
namespace {

class UnavailableBackend final : public WebViewBackend {
 public:
  explicit UnavailableBackend(std::string reason) : reason_(std::move(reason)) {}
  [[nodiscard]] std::string_view Name() const override { return "none"; }
  [[nodiscard]] std::unique_ptr<NativeWebView> Create(std::string& error) override {
    error = reason_;
    return nullptr;
  }

 private:
  std::string reason_;
};

WebViewBackend* g_installed = nullptr;

}  // namespace

WebViewBackend& WebViewBackend::Current() {
  if (g_installed) return *g_installed;
  // Never destroyed: GTK must not be torn down by static destructors at exit.
  static WebViewBackend* platform = CreatePlatformWebViewBackend().release();
  return *platform;
}

void WebViewBackend::SetCurrent(WebViewBackend* backend) { g_installed = backend; }

std::unique_ptr<WebViewBackend> CreateUnavailableWebViewBackend(std::string reason) {
  return std::make_unique<UnavailableBackend>(std::move(reason));
}

bool WebKitGtkBuiltIn() {
#ifdef TESSEL_HAVE_WEBKITGTK
  return true;
#else
  return false;
#endif
}

std::unique_ptr<WebViewBackend> CreatePlatformWebViewBackend() {
#ifdef TESSEL_HAVE_WEBKITGTK
  return std::make_unique<WebKitGtkBackend>();
#else
  return CreateUnavailableWebViewBackend("web view unavailable: this build has no WebKitGTK");
#endif
}

}  // namespace engine
