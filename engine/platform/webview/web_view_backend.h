// WebViewBackend: makes native web views and runs the platform's pending work.
//
// One backend is current for the process. Unless something installs another, it
// is the platform's: WebKitGTK when the build found it and a display is there,
// otherwise one that refuses to make views with a clear reason. Tests install a
// ScriptedWebViewBackend.
//
// Lifetime: an installed backend must outlive every view it made; SetCurrent does
// not take ownership. The platform default lives until the process ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace engine {

class NativeWebView;

class WebViewBackend {
 public:
  WebViewBackend() = default;
  WebViewBackend(const WebViewBackend&) = delete;
  WebViewBackend& operator=(const WebViewBackend&) = delete;
  virtual ~WebViewBackend() = default;

  [[nodiscard]] virtual std::string_view Name() const = 0;
  // A new hidden view, or nullptr with the reason in `error`.
  [[nodiscard]] virtual std::unique_ptr<NativeWebView> Create(std::string& error) = 0;
  // Runs a bounded amount of the platform's pending work without waiting and then
  // delivers the views' notifications. Call once a frame (PumpForFrame does).
  virtual void Pump() {}
  // The game window the views are placed over; frames are relative to it.
  virtual void SetHostWindow(SDL_Window* /*window*/) {}
  // A certificate authority (PEM file) whose server certificates the views accept
  // besides the system's, for a provider under test. Verification stays on: a
  // certificate is accepted only when it verifies against this authority for the
  // page's own host name. Empty: the system's authorities only.
  virtual void SetExtraTrustedAuthority(std::string /*pemFile*/) {}

  // Pumps unless this frame was already pumped, so any number of views share one.
  void PumpForFrame(long long frame) {
    if (frame == lastPumpedFrame_) return;
    lastPumpedFrame_ = frame;
    Pump();
  }

  // --- the process's backend ------------------------------------------------------
  [[nodiscard]] static WebViewBackend& Current();
  // nullptr goes back to the platform default.
  static void SetCurrent(WebViewBackend* backend);

 private:
  long long lastPumpedFrame_ = -1;
};

// WebKitGTK when built (its module is loaded on the first Create, GTK started
// then too), else the refusing backend.
[[nodiscard]] std::unique_ptr<WebViewBackend> CreatePlatformWebViewBackend();
// Always refuses, giving `reason` as the error.
[[nodiscard]] std::unique_ptr<WebViewBackend> CreateUnavailableWebViewBackend(std::string reason);
// True when this build has the WebKitGTK backend.
[[nodiscard]] bool WebKitGtkBuiltIn();

}  // namespace engine
