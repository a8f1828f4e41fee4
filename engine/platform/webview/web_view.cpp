/*
 * The component owns one native view, forwards calls to it and turns its handlers into
 * closeRequested, pageStarted and pageError. What the game asked for is kept apart from what is on
 * screen: shown_ survives deactivation, so OnEnable can bring the view back. Update pumps the
 * backend, which delivers notifications, and LateUpdate copies the followed rectangle to the
 * native frame. After OnDestroy native_ is null, which the forwarding methods check for.
 */
#include "engine/platform/webview/web_view.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_view_backend.h"
#include "engine/ui/rect_transform.h"

namespace engine {

WebView* WebView::CreateObject(std::string name, std::string* error) {
  WebViewBackend& backend = WebViewBackend::Current();
  std::string reason;
  // The native view is made before the scene object, so a refusal leaves no object to clean up.
  std::unique_ptr<NativeWebView> native = backend.Create(reason);
  if (!native) {
    if (reason.empty()) reason = "the web view backend made no view";
    LogError("WebView: cannot create a web view (" + std::string(backend.Name()) + "): " + reason);
    if (error) *error = reason;
    return nullptr;
  }
  SceneObject* object = World::Current().CreateObject(std::move(name));
  return object->AddComponent<WebView>(std::move(native), backend);
}

WebView::WebView(std::unique_ptr<NativeWebView> native, WebViewBackend& backend)
    : native_(std::move(native)), backend_(&backend) {
  // The native view dies with this component, so `this` outlives its handlers.
  native_->SetCloseRequestHandler([this] { return closeRequested ? std::function<bool()>(closeRequested)() : true; });
  native_->SetPageStartedHandler([this](const std::string& url) { pageStarted.Raise(url); });
  native_->SetPageErrorHandler([this](const std::string& url, int code, const std::string& description) {
    pageError.Raise(url, code, description);
  });
}

// Defined here because the header only forward-declares NativeWebView, and unique_ptr needs the
// full type to delete it.
WebView::~WebView() = default;

void WebView::SetUserAgent(const std::string& userAgent) {
  if (native_) native_->SetUserAgent(userAgent);
}

void WebView::Load(const std::string& url) {
  if (native_) native_->Load(url);
}

void WebView::Show() {
  if (!native_ || native_->IsClosed()) return;
  shown_ = true;
  ApplyFollowedRect();
  // An inactive object shows its view when it becomes active again (OnEnable).
  if (Object().ActiveInHierarchy()) native_->Show();
}

void WebView::Hide() {
  shown_ = false;
  if (native_) native_->Hide();
}

void WebView::StopLoading() {
  if (native_) native_->StopLoading();
}

void WebView::EvaluateScript(const std::string& script) {
  if (native_) native_->EvaluateScript(script);
}

void WebView::ClearCache() {
  if (native_) native_->ClearCache();
}

void WebView::Close() {
  shown_ = false;
  if (native_) native_->Close();
}

bool WebView::IsClosed() const { return !native_ || native_->IsClosed(); }

Rect WebView::Frame() const { return native_ ? native_->Frame() : Rect{}; }

void WebView::FollowRect(RectTransform* rect) {
  followed_ = rect;
  following_ = rect != nullptr;
  ApplyFollowedRect();
}

void WebView::SetFrame(const Rect& screenPx) {
  // Following must end here, or the next LateUpdate would overwrite the fixed frame.
  followed_ = {};
  following_ = false;
  if (native_) native_->SetFrame(screenPx);
}

void WebView::ApplyFollowedRect() {
  if (!following_ || !native_) return;
  RectTransform* rect = followed_.Get();
  if (!rect) return;  // the rectangle is gone: keep the last frame
  const Rect r = rect->ScreenRect();
  // Only a changed rectangle reaches the native view.
  if (!(r == native_->Frame())) native_->SetFrame(r);
}

void WebView::OnEnable() {
  if (shown_ && native_) native_->Show();
}

void WebView::Update() {
  // Notifications are delivered in here; a handler may close or destroy us.
  backend_->PumpForFrame(World::Current().FrameCount());
}

void WebView::LateUpdate() { ApplyFollowedRect(); }

// Leaves shown_ alone, unlike Hide, so OnEnable knows whether to show the view again.
void WebView::OnDisable() {
  if (native_) native_->Hide();
}

void WebView::OnDestroy() {
  native_.reset();
  shown_ = false;
}

}  // namespace engine
