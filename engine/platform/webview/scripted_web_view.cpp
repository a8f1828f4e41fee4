/*
 * A web view without a platform behind it: operations are written down as text lines and page
 * events are injected through the Simulate functions. Those queue a notification in the base class
 * and deliver it at once, or leave it for Pump when deliverOnPump is set. The backend tracks its
 * live views by raw pointer, so it must outlive them.
 */
#include "engine/platform/webview/scripted_web_view.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"

namespace engine {

ScriptedWebView::ScriptedWebView(ScriptedWebViewBackend& backend, int id) : backend_(&backend), id_(id) {
  backend_->live_.push_back(this);
}

ScriptedWebView::~ScriptedWebView() {
  Record("Destroy");
  std::erase(backend_->live_, this);
  ++backend_->destroyed;
}

// The backend's log mixes all views and so prefixes the id, as in "#2 Show"; the view's own list
// holds plain "Show".
void ScriptedWebView::Record(std::string line) {
  backend_->log_.push_back("#" + std::to_string(id_) + " " + line);
  calls_.push_back(std::move(line));
}

void ScriptedWebView::SetUserAgent(const std::string& userAgent) {
  userAgent_ = userAgent;
  Record("UserAgent " + userAgent);
}

void ScriptedWebView::Load(const std::string& url) {
  url_ = url;
  Record("Load " + url);
}

void ScriptedWebView::Show() {
  // Showing a closed view leaves it hidden, though the call is still recorded.
  visible_ = !IsClosed();
  Record("Show");
}

void ScriptedWebView::Hide() {
  visible_ = false;
  Record("Hide");
}

void ScriptedWebView::StopLoading() { Record("Stop"); }
void ScriptedWebView::EvaluateScript(const std::string& script) { Record("Script " + script); }
void ScriptedWebView::ClearCache() { Record("ClearCache"); }

void ScriptedWebView::SetFrame(const Rect& r) {
  frame_ = r;
  char text[96];
  std::snprintf(text, sizeof text, "Frame %g,%g %gx%g", double(r.x), double(r.y), double(r.width), double(r.height));
  Record(text);
}

void ScriptedWebView::OnClosed() {
  visible_ = false;
  Record("Close");
}

void ScriptedWebView::DeliverUnlessDeferred() {
  // A handler may destroy this view during delivery, so nothing may touch it afterwards.
  if (!backend_->deliverOnPump) DeliverQueued();
}

void ScriptedWebView::SimulatePageStarted(const std::string& url) {
  QueuePageStarted(url);
  DeliverUnlessDeferred();
}

void ScriptedWebView::SimulatePageError(const std::string& url, int code, const std::string& description) {
  QueuePageError(url, code, description);
  DeliverUnlessDeferred();
}

void ScriptedWebView::SimulateCloseRequest() {
  QueueCloseRequest();
  DeliverUnlessDeferred();
}

void ScriptedWebViewBackend::Pump() {
  ++pumps;
  // Handlers may destroy views: walk a copy, skip the ones gone by their turn.
  const std::vector<ScriptedWebView*> views = live_;
  for (ScriptedWebView* v : views) {
    if (std::find(live_.begin(), live_.end(), v) != live_.end()) v->DeliverQueued();
  }
}

ScriptedWebViewBackend::~ScriptedWebViewBackend() {
  if (!live_.empty()) LogError("ScriptedWebViewBackend: destroyed while views still live");
  // Views outliving us would write into a dead backend; a test bug, caught loudly above.
}

std::unique_ptr<NativeWebView> ScriptedWebViewBackend::Create(std::string& error) {
  if (!refuseReason.empty()) {
    error = refuseReason;
    return nullptr;
  }
  // Counted after the refusal check, so a refused request uses up no id and the first view is #1.
  ++created;
  auto view = std::make_unique<ScriptedWebView>(*this, created);
  log_.push_back("#" + std::to_string(created) + " Create");
  return view;
}

}  // namespace engine
