// Scripted web views for tests: every operation is recorded as a line of text
// ("Load https://a/", "Show", "Frame 10,20 300x400"), and the test plays the page's
// side (page started, page error, close request), delivered at once or, with
// deliverOnPump, at the backend's next Pump as the real backend does.
//
// Install the backend with WebViewBackend::SetCurrent(&backend) and uninstall it
// before it dies. Views unregister themselves when destroyed, so LiveViews()
// holds no dangling pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_view_backend.h"

namespace engine {

class ScriptedWebViewBackend;

class ScriptedWebView final : public NativeWebView {
 public:
  ScriptedWebView(ScriptedWebViewBackend& backend, int id);
  ~ScriptedWebView() override;

  void SetUserAgent(const std::string& userAgent) override;
  void Load(const std::string& url) override;
  void Show() override;
  void Hide() override;
  void StopLoading() override;
  void ClearCache() override;
  void SetFrame(const Rect& screenPx) override;
  void EvaluateScript(const std::string& script) override;
  [[nodiscard]] bool Visible() const override { return visible_; }
  [[nodiscard]] Rect Frame() const override { return frame_; }

  // The page's side. Delivered before it returns, or at the next Pump with
  // deliverOnPump (nothing once closed).
  void SimulatePageStarted(const std::string& url);
  void SimulatePageError(const std::string& url, int code, const std::string& description);
  void SimulateCloseRequest();

  [[nodiscard]] int Id() const { return id_; }
  [[nodiscard]] const std::vector<std::string>& Calls() const { return calls_; }
  [[nodiscard]] const std::string& UserAgent() const { return userAgent_; }
  [[nodiscard]] const std::string& Url() const { return url_; }

 protected:
  void OnClosed() override;

 private:
  friend class ScriptedWebViewBackend;
  void Record(std::string line);
  void DeliverUnlessDeferred();

  ScriptedWebViewBackend* backend_;
  int id_;
  std::vector<std::string> calls_;
  std::string userAgent_;
  std::string url_;
  Rect frame_{};
  bool visible_ = false;
};

class ScriptedWebViewBackend final : public WebViewBackend {
 public:
  ~ScriptedWebViewBackend() override;

  [[nodiscard]] std::string_view Name() const override { return "scripted"; }
  [[nodiscard]] std::unique_ptr<NativeWebView> Create(std::string& error) override;
  void Pump() override;

  // Set to make Create fail with this reason.
  std::string refuseReason;
  // Hold the page's side until the next Pump, as platform views do.
  bool deliverOnPump = false;

  [[nodiscard]] const std::vector<ScriptedWebView*>& LiveViews() const { return live_; }
  // The newest live view, or nullptr.
  [[nodiscard]] ScriptedWebView* LastView() const { return live_.empty() ? nullptr : live_.back(); }
  // Every call of every view, in order, each line prefixed with "#<id> ".
  [[nodiscard]] const std::vector<std::string>& Log() const { return log_; }
  int created = 0;
  int destroyed = 0;
  int pumps = 0;

 private:
  friend class ScriptedWebView;
  std::vector<ScriptedWebView*> live_;
  std::vector<std::string> log_;
};

}  // namespace engine
