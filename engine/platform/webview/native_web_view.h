// NativeWebView: one platform web view, as a backend makes it. Game code uses the
// WebView component (web_view.h), which owns one of these.
//
// Lifetime: destroying the object destroys the platform view. Close() hides it and
// ends every notification at once, so a handler that closes the view while it is
// being notified hears nothing more from it. Handlers may also destroy the view
// from inside a notification.
//
// Notifications arrive on the main thread from WebViewBackend::Pump (or, for the
// scripted backend, when a test calls its Simulate* functions), never from inside
// the platform's own callbacks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class NativeWebView {
 public:
  // Answer true to let the view close (the backend then closes it), false to keep it.
  using CloseRequestHandler = std::function<bool()>;
  using PageStartedHandler = std::function<void(const std::string& url)>;
  using PageErrorHandler = std::function<void(const std::string& url, int code, const std::string& description)>;

  NativeWebView();
  NativeWebView(const NativeWebView&) = delete;
  NativeWebView& operator=(const NativeWebView&) = delete;
  virtual ~NativeWebView();

  // --- operations (asynchronous: they never wait for the page) ------------------
  virtual void SetUserAgent(const std::string& userAgent) = 0;
  virtual void Load(const std::string& url) = 0;
  // Shows the view at once, without animation.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void StopLoading() = 0;
  virtual void ClearCache() = 0;
  // Screen pixels, origin top left, y down (as RectTransform::ScreenRect gives).
  virtual void SetFrame(const Rect& screenPx) = 0;
  // Runs a script in the page, result ignored (tests fill in a provider's forms
  // this way). Does nothing where the backend has no pages.
  virtual void EvaluateScript(const std::string& /*script*/) {}
  // Hides the view and stops its notifications for good.
  void Close();

  [[nodiscard]] virtual bool Visible() const = 0;
  [[nodiscard]] virtual Rect Frame() const = 0;
  [[nodiscard]] bool IsClosed() const { return closed_; }

  // --- notifications ------------------------------------------------------------
  void SetCloseRequestHandler(CloseRequestHandler h) { onCloseRequest_ = std::move(h); }
  void SetPageStartedHandler(PageStartedHandler h) { onPageStarted_ = std::move(h); }
  void SetPageErrorHandler(PageErrorHandler h) { onPageError_ = std::move(h); }

 protected:
  // Backends record what the platform reported and deliver it later, outside the
  // platform's callbacks. Queued notifications of a closed view are dropped.
  void QueueCloseRequest();
  void QueuePageStarted(std::string url);
  void QueuePageError(std::string url, int code, std::string description);
  // Delivers the queue in order. Safe if a handler closes or destroys this view.
  void DeliverQueued();
  [[nodiscard]] bool HasQueued() const { return !queue_.empty(); }
  // The platform side of Close (hide, stop); called once.
  virtual void OnClosed() {}

 private:
  enum class Kind { CloseRequest, PageStarted, PageError };
  struct Notification {
    Kind kind;
    std::string url;
    int code = 0;
    std::string description;
  };

  CloseRequestHandler onCloseRequest_;
  PageStartedHandler onPageStarted_;
  PageErrorHandler onPageError_;
  std::deque<Notification> queue_;
  std::shared_ptr<bool> alive_;  // false once destroyed; checked after each handler
  bool closed_ = false;
};

}  // namespace engine
