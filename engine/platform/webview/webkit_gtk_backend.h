// WebKitGTK backend: each view is an undecorated GTK window holding a WebKit view,
// kept over its frame of the game window.
//
// GTK starts on the first Create; when it cannot (no display) Create refuses with
// the reason and every later Create does too. Pump runs GLib's main context for at
// most a fixed number of non-blocking iterations, so a busy page never holds up a
// frame; every WebKit call used here is asynchronous.
//
// Page starts are reported from the navigation policy decision, so every
// navigation is seen, redirects included: a provider's 303 to a custom scheme never
// shows up as a started load. A redirect whose address differs from the last
// reported one (compared parsed) is reported too. Cancelled loads are not page
// errors; a custom-scheme address nobody took fails after its page start.
// Subframe navigations pass through the same policy and are reported as well.
//
// Views share one ephemeral web context: nothing a page stores reaches the disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/webview/web_view_backend.h"

namespace engine {

class WebKitGtkView;

class WebKitGtkBackend final : public WebViewBackend {
 public:
  explicit WebKitGtkBackend(int maxIterationsPerPump = 64);
  ~WebKitGtkBackend() override;

  [[nodiscard]] std::string_view Name() const override { return "webkitgtk"; }
  [[nodiscard]] std::unique_ptr<NativeWebView> Create(std::string& error) override;
  void Pump() override;
  void SetHostWindow(SDL_Window* window) override;
  void SetExtraTrustedAuthority(std::string pemFile) override;

  // True when `certificate` (a GTlsCertificate*) verifies against the extra
  // authority for `host`: chain, validity and the host name in its names.
  [[nodiscard]] bool TrustsForHost(void* certificate, const std::string& host, const std::string& port,
                                   std::string* why = nullptr) const;

  // Starts GTK if it has not been tried; false (with the reason) when it failed.
  [[nodiscard]] static bool EnsureGtk(std::string* reason = nullptr);
  // True once EnsureGtk ran in this process (GTK starts at most once).
  [[nodiscard]] static bool GtkTried();

  // Top-left corner of the host window's drawable area in GTK screen coordinates,
  // and screen coordinates per drawable pixel.
  struct Placement {
    int originX = 0;
    int originY = 0;
    float unitsPerPixel = 1.0f;
  };
  [[nodiscard]] Placement HostPlacement() const;

 private:
  friend class WebKitGtkView;
  void Register(WebKitGtkView* view);
  void Unregister(WebKitGtkView* view);
  void* ForeignHostWindow();  // GdkWindow* of the SDL window on X11, or nullptr

  int maxIterations_;
  std::vector<WebKitGtkView*> views_;
  void* context_ = nullptr;  // WebKitWebContext*
  std::string extraAuthority_;
  SDL_Window* host_ = nullptr;
  void* foreignHost_ = nullptr;  // GdkWindow*
  bool foreignTried_ = false;
};

}  // namespace engine
