// WebView: the embedded web view as a component, the way game code uses it.
//
//   std::string error;
//   engine::WebView* view = engine::WebView::CreateObject("WebView", &error);
//   view->SetUserAgent(...); view->FollowRect(panel); view->Load(url); view->Show();
//
// It owns one native view made by the current WebViewBackend (web_view_backend.h)
// and pumps that backend once a frame while it is active. Its frame follows a UI
// rectangle (re-read every frame) or a fixed screen rectangle.
//
// Lifetime: destroying its scene object (deferred to the end of the frame, as for
// every object) destroys the native view; Close() hides it and ends notifications
// at once, so a page that keeps loading after the game let go of it reaches no one.
// Deactivating the object hides the view; activating it shows it again if it was
// shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class NativeWebView;
class RectTransform;
class WebViewBackend;

class WebView : public Component {
 public:
  // A new root scene object with a web view from the current backend, or nullptr
  // (the object already gone, the reason in *error and in the log) when the
  // backend cannot make one.
  [[nodiscard]] static WebView* CreateObject(std::string name, std::string* error = nullptr);

  WebView(std::unique_ptr<NativeWebView> native, WebViewBackend& backend);
  ~WebView() override;

  void SetUserAgent(const std::string& userAgent);
  void Load(const std::string& url);
  // At once, no animation.
  void Show();
  void Hide();
  void StopLoading();
  void ClearCache();
  // Runs a script in the page (see NativeWebView::EvaluateScript).
  void EvaluateScript(const std::string& script);
  // Hides the view for good and ends its notifications; the object stays until
  // destroyed.
  void Close();

  // The frame follows this rectangle (screen pixels of RectTransform::ScreenRect),
  // checked every frame; nullptr stops following and keeps the last frame.
  void FollowRect(RectTransform* rect);
  // A fixed frame in screen pixels (top left origin); stops following.
  void SetFrame(const Rect& screenPx);

  [[nodiscard]] bool IsClosed() const;
  [[nodiscard]] bool IsShown() const { return shown_; }
  [[nodiscard]] Rect Frame() const;
  // The backend's view, for tests and diagnostics.
  [[nodiscard]] NativeWebView* Native() const { return native_.get(); }

  // --- notifications (main thread, during this component's frame) ----------------
  // Asked when the page or the player asks to close the view: true lets it close.
  // Without a handler the close is allowed.
  std::function<bool()> closeRequested;
  Event<const std::string&> pageStarted;                         // url
  Event<const std::string&, int, const std::string&> pageError;  // url, code, description

 protected:
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplyFollowedRect();

  std::unique_ptr<NativeWebView> native_;
  WebViewBackend* backend_;
  Ref<RectTransform> followed_;
  bool following_ = false;
  bool shown_ = false;
};

}  // namespace engine
