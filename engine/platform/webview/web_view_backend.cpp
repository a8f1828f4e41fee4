#include "engine/platform/webview/web_view_backend.h"

#include <dlfcn.h>

#include <cstdlib>

#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_address.h"

#if defined(TESSEL_HAVE_WEBKITGTK) && !defined(TESSEL_WEBKIT_MODULE)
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

#ifdef TESSEL_WEBKIT_MODULE
// The module takes these from the program; a program that makes no address
// comparison of its own would leave them out of its link.
__attribute__((used)) bool (*const kSameWebAddress)(std::string_view, std::string_view) = &SameWebAddress;
__attribute__((used)) std::optional<WebAddress> (*const kParseWebAddress)(std::string_view) = &WebAddress::Parse;

// The WebKitGTK backend, loaded from its module on the first view: until then
// it only keeps what it is told (the window, the test authority) to pass on.
class ModuleBackend final : public WebViewBackend {
 public:
  // TESSEL_WEBKIT_MODULE names another module file (a moved build).
  ModuleBackend() {
    const char* path = std::getenv("TESSEL_WEBKIT_MODULE");
    path_ = path != nullptr && *path != '\0' ? path : TESSEL_WEBKIT_MODULE;
  }

  [[nodiscard]] std::string_view Name() const override { return "webkitgtk"; }

  [[nodiscard]] std::unique_ptr<NativeWebView> Create(std::string& error) override {
    WebViewBackend* backend = Load(error);
    return backend != nullptr ? backend->Create(error) : nullptr;
  }
  void Pump() override {
    if (backend_) backend_->Pump();
  }
  void SetHostWindow(SDL_Window* window) override {
    host_ = window;
    if (backend_) backend_->SetHostWindow(window);
  }
  void SetExtraTrustedAuthority(std::string pemFile) override {
    authority_ = pemFile;
    if (backend_) backend_->SetExtraTrustedAuthority(std::move(pemFile));
  }

 private:
  WebViewBackend* Load(std::string& error) {
    if (backend_) return backend_.get();
    if (!failure_.empty()) {
      error = failure_;
      return nullptr;
    }
    // Never closed: GTK must not be torn down while the process runs.
    void* module = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Factory = WebViewBackend* (*)();
    Factory make =
        module != nullptr ? reinterpret_cast<Factory>(::dlsym(module, "TesselCreateWebKitBackend")) : nullptr;
    if (make == nullptr) {
      const char* why = ::dlerror();
      failure_ = "web view unavailable: the WebKitGTK module " + path_ + " did not load (" +
                 (why != nullptr ? why : "no entry point") + ")";
      error = failure_;
      return nullptr;
    }
    backend_.reset(make());
    if (host_ != nullptr) backend_->SetHostWindow(host_);
    if (!authority_.empty()) backend_->SetExtraTrustedAuthority(authority_);
    return backend_.get();
  }

  std::string path_;
  std::unique_ptr<WebViewBackend> backend_;
  std::string failure_;
  SDL_Window* host_ = nullptr;
  std::string authority_;
};
#endif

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
#if defined(TESSEL_WEBKIT_MODULE)
  return std::make_unique<ModuleBackend>();
#elif defined(TESSEL_HAVE_WEBKITGTK)
  return std::make_unique<WebKitGtkBackend>();
#else
  return CreateUnavailableWebViewBackend("web view unavailable: this build has no WebKitGTK");
#endif
}

}  // namespace engine
