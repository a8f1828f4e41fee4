#include "engine/platform/webview/native_web_view.h"

namespace engine {

NativeWebView::NativeWebView() : alive_(std::make_shared<bool>(true)) {}

NativeWebView::~NativeWebView() { *alive_ = false; }

void NativeWebView::Close() {
  if (closed_) return;
  closed_ = true;
  queue_.clear();
  OnClosed();
}

void NativeWebView::QueueCloseRequest() {
  if (!closed_) queue_.push_back({Kind::CloseRequest, {}, 0, {}});
}

void NativeWebView::QueuePageStarted(std::string url) {
  if (!closed_) queue_.push_back({Kind::PageStarted, std::move(url), 0, {}});
}

void NativeWebView::QueuePageError(std::string url, int code, std::string description) {
  if (!closed_) queue_.push_back({Kind::PageError, std::move(url), code, std::move(description)});
}

void NativeWebView::DeliverQueued() {
  // A handler may destroy us: hold our own liveness flag, touch nothing after it drops.
  const std::shared_ptr<bool> alive = alive_;
  while (*alive && !closed_ && !queue_.empty()) {
    Notification n = std::move(queue_.front());
    queue_.pop_front();
    switch (n.kind) {
      case Kind::CloseRequest: {
        // No handler: a close request is allowed, as a browser window would close.
        bool allow = true;
        if (onCloseRequest_) {
          const CloseRequestHandler h = onCloseRequest_;  // copy: it may replace itself
          allow = h();
        }
        if (allow && *alive) Close();
        break;
      }
      case Kind::PageStarted:
        if (onPageStarted_) {
          const PageStartedHandler h = onPageStarted_;
          h(n.url);
        }
        break;
      case Kind::PageError:
        if (onPageError_) {
          const PageErrorHandler h = onPageError_;
          h(n.url, n.code, n.description);
        }
        break;
    }
  }
}

}  // namespace engine
