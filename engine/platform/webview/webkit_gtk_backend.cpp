/*
 * Shows WebKitGTK pages in undecorated top-level GTK windows placed over the SDL game window. Each
 * view registers with its backend, and GTK only runs inside the backend's Pump. There, WebKit
 * signals reach the static handlers, which queue notifications or store an address in
 * pendingLoad_. Pump then goes through the views, realigning each with the host window, starting
 * its stored load and delivering its queue. Views keep a plain pointer to the backend, so it has
 * to outlive them.
 */
#include "engine/platform/webview/webkit_gtk_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/log.h"
#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_address.h"

namespace engine {
namespace {

// GTK is initialised once for the process, so this state is shared by all backends. Neither Ready
// nor Failed is ever left again.
enum class GtkState { Untried, Ready, Failed };
GtkState g_gtk = GtkState::Untried;
std::string g_gtkFailure;

// Ends the asynchronous clear started by ClearCache. The page is not told of a failure; it is only
// logged, and the GError belongs to us and must be freed.
void OnCacheCleared(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
    LogWarning(std::string("WebView: clearing the cache failed: ") + (error ? error->message : "unknown"));
  }
  if (error) g_error_free(error);
}

}  // namespace

// ---- one view ----------------------------------------------------------------------

class WebKitGtkView final : public NativeWebView {
 public:
  // The window is built but not shown, at 1x1 until a frame arrives. The signal handlers receive
  // `this` as a plain pointer, so Disconnect has to run before the object goes away.
  WebKitGtkView(WebKitGtkBackend& backend, WebKitWebContext* context) : backend_(&backend) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_decorated(w, FALSE);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_skip_pager_hint(w, TRUE);
    gtk_window_set_title(w, "Web view");
    gtk_window_set_default_size(w, 1, 1);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
    g_signal_connect(view_, "close", G_CALLBACK(OnViewClose), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    backend_->Register(this);
  }

  // Disconnects first, so that tearing down the widgets cannot call into a half-destroyed object.
  // Unregistering lets a Pump in progress skip this view. Destroying the window also destroys the
  // web view inside it.
  ~WebKitGtkView() override {
    Disconnect();
    backend_->Unregister(this);
    gtk_widget_destroy(window_);
    // Nobody may pump for a while: push the unmap to the display now.
    if (GdkDisplay* d = gdk_display_get_default()) gdk_display_flush(d);
  }

  void SetUserAgent(const std::string& userAgent) override {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), userAgent.c_str());
  }

  void Load(const std::string& url) override {
    if (IsClosed()) return;
    webkit_web_view_load_uri(view_, url.c_str());
  }

  void Show() override {
    if (IsClosed()) return;
    visible_ = true;
    // Forced, because placed_ holds what was last asked for, not where the window really is.
    Place(true);
    // Realizing creates the GdkWindow that AttachToHost needs, without mapping it yet.
    gtk_widget_realize(window_);
    AttachToHost();  // before mapping, so a window manager sees it at once
    gtk_widget_show_all(window_);
  }

  void Hide() override {
    visible_ = false;
    gtk_widget_hide(window_);
    if (GdkDisplay* d = gdk_display_get_default()) gdk_display_flush(d);
  }

  void StopLoading() override { webkit_web_view_stop_loading(view_); }

  void EvaluateScript(const std::string& script) override {
    if (IsClosed()) return;
    // Passes no callback, so the script's result and any error it throws are dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  void ClearCache() override {
    // The data manager belongs to the context, which the backend's views share, so this clears the
    // cache for all of them.
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view_));
    const auto kinds = WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE);
    // The callback holds no view: the data manager outlives every view.
    webkit_website_data_manager_clear(data, kinds, 0, nullptr, OnCacheCleared, nullptr);
  }

  void SetFrame(const Rect& screenPx) override {
    // Kept in screen pixels as given. Place does the conversion, so a later change of the host's
    // position or scale is applied to the same frame.
    frame_ = screenPx;
    Place(false);
  }

  [[nodiscard]] bool Visible() const override { return visible_; }
  [[nodiscard]] Rect Frame() const override { return frame_; }

  // Called by the backend after each pump.
  void Place(bool force) {
    // Converts the frame from pixels to window units and adds the host's origin. With an origin of
    // 100 and 0.5 units per pixel, a frame x of 50 lands at 100 + 25 = 125. Width and height are
    // held to at least 1, since GTK does not accept an empty window size.
    const WebKitGtkBackend::Placement p = backend_->HostPlacement();
    const int x = p.originX + int(std::lround(frame_.x * p.unitsPerPixel));
    const int y = p.originY + int(std::lround(frame_.y * p.unitsPerPixel));
    const int w = std::max(1, int(std::lround(frame_.width * p.unitsPerPixel)));
    const int h = std::max(1, int(std::lround(frame_.height * p.unitsPerPixel)));
    // This runs on every pump, so an unchanged result must not send the window system another move
    // and resize.
    if (!force && x == placed_[0] && y == placed_[1] && w == placed_[2] && h == placed_[3]) return;
    placed_[0] = x, placed_[1] = y, placed_[2] = w, placed_[3] = h;
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_window_resize(GTK_WINDOW(window_), w, h);
  }

  // Starts a load that a signal handler asked for, once WebKit is no longer inside that handler.
  // There is one slot, so a later request replaces an earlier one, and a closed view starts
  // nothing.
  void RunDeferred() {
    if (!pendingLoad_.empty() && !IsClosed()) {
      const std::string url = std::move(pendingLoad_);
      pendingLoad_.clear();
      webkit_web_view_load_uri(view_, url.c_str());
    }
  }

  void Deliver() { DeliverQueued(); }

 protected:
  void OnClosed() override {
    // Comes before stop_loading, so the cancelled load raises no more signals here.
    Disconnect();
    webkit_web_view_stop_loading(view_);
    Hide();
  }

 private:
  void Disconnect() {
    // Runs on close and again on destruction; the flag makes the second call do nothing.
    if (!connected_) return;
    connected_ = false;
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
  }

  // Remembers the address as well as queueing it, so OnLoadChanged can tell a redirect that was
  // already reported from a new one. Null and empty addresses are dropped.
  void ReportStart(const char* uri) {
    if (!uri || !*uri) return;
    lastStarted_ = uri;
    QueuePageStarted(uri);
  }

  // Keeps the view above the game window when a window manager stacks them.
  void AttachToHost() {
#ifdef GDK_WINDOWING_X11
    auto* host = static_cast<GdkWindow*>(backend_->ForeignHostWindow());
    GdkWindow* own = gtk_widget_get_window(window_);
    // Needs both windows. Without an X11 host the view simply stays an independent window.
    if (host && own) gdk_window_set_transient_for(own, host);
#endif
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<WebKitGtkView*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // Other decisions, such as those about responses, are left to WebKit's default handling.
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // One window only: a link for a new window opens here (its navigation reports itself).
      if (uri) self->pendingLoad_ = uri;
      // Ignored even without an address, so WebKit never goes on to ask for a second window. TRUE
      // says the decision has been made.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    self->ReportStart(uri);
    return FALSE;  // the default: go ahead
  }

  // A redirect the policy did not see (it normally does) still counts. A started
  // load is not used: its address can still be the previous page's.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitGtkView*>(data);
    if (event != WEBKIT_LOAD_REDIRECTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    // Compared as parsed addresses, so a different spelling, such as an explicit default port, is
    // not reported as a second start.
    if (uri && !SameWebAddress(uri, self->lastStarted_)) self->ReportStart(uri);
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<WebKitGtkView*>(data);
    // Our own StopLoading, or a new navigation replacing this one. A custom-scheme
    // redirect nobody took does fail, after its page start.
    if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    self->QueuePageError(uri ? uri : "", error ? error->code : -1, error ? error->message : "load failed");
    // WebKit's error page helps on a web page; for another scheme (the sign-in
    // redirect) it would only replace the page with noise, so keep the page.
    const auto address = WebAddress::Parse(uri ? uri : "");
    const bool web = address && (address->scheme == "http" || address->scheme == "https");
    // TRUE tells WebKit the failure is handled, which suppresses its error page. An address that
    // does not parse, including a missing one, also takes this branch.
    return web ? FALSE : TRUE;
  }

  // A certificate the system does not know: accepted only when it verifies against
  // the extra authority for the page's own host, then the page loads again. Each
  // host gets one such retry per view, so a refused page cannot loop.
  static gboolean OnTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                              gpointer data) {
    auto* self = static_cast<WebKitGtkView*>(data);
    const std::string failing = uri ? uri : "";
    const auto address = WebAddress::Parse(failing);
    std::string why = "not a web address";
    // The host is inserted before the check, so a second failure on it goes straight to the page
    // error, whatever the first outcome was. An empty port stands for the scheme's default, hence
    // 443.
    if (address && !address->host.empty() && self->allowedHosts_.insert(address->host).second &&
        self->backend_->TrustsForHost(certificate, address->host, address->port.empty() ? "443" : address->port,
                                      &why)) {
      // The exception covers this certificate on this host only. The failed load does not resume
      // by itself, so the address goes to pendingLoad_ for RunDeferred.
      webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                        address->host.c_str());
      LogInfo("WebView: trusting the test authority's certificate for " + address->host);
      self->pendingLoad_ = failing;
      return TRUE;
    }
    self->QueuePageError(failing, -1, "the page's certificate was refused (" + why + ")");
    return TRUE;
  }

  static void OnProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<WebKitGtkView*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    self->QueuePageError(uri ? uri : "", -1, "the web content process ended");
  }

  static void OnViewClose(WebKitWebView*, gpointer data) { static_cast<WebKitGtkView*>(data)->QueueCloseRequest(); }

  // Returning FALSE would let GTK destroy the window and leave window_ and view_ dangling.
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<WebKitGtkView*>(data)->QueueCloseRequest();
    return TRUE;  // the owner decides; the window stays until then
  }

  WebKitGtkBackend* backend_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Rect frame_{};
  // Last x, y, width and height sent to GTK, in window units. A width of -1 can never be computed,
  // so the first Place always goes through.
  int placed_[4] = {-1, -1, -1, -1};
  std::string lastStarted_;
  std::string pendingLoad_;
  // Hosts whose certificate was already checked once, whether it was accepted or not.
  std::set<std::string> allowedHosts_;
  bool visible_ = false;
  bool connected_ = true;
};

// ---- the backend ---------------------------------------------------------------------

WebKitGtkBackend::WebKitGtkBackend(int maxIterationsPerPump) : maxIterations_(std::max(1, maxIterationsPerPump)) {}

WebKitGtkBackend::~WebKitGtkBackend() {
  // A live view would still call Unregister on this backend from its own destructor.
  if (!views_.empty()) LogError("WebKitGtkBackend: destroyed while views are live");
  if (foreignHost_) g_object_unref(foreignHost_);
  if (context_) g_object_unref(context_);
}

// The first call decides for the whole process; later ones repeat the stored result and failure
// text. `reason` may be null and is written only on failure.
bool WebKitGtkBackend::EnsureGtk(std::string* reason) {
  if (g_gtk == GtkState::Untried) {
    // The game formats and parses numbers in the C locale; GTK must not change it.
    gtk_disable_setlocale();
    if (gtk_init_check(nullptr, nullptr)) {
      g_gtk = GtkState::Ready;
    } else {
      g_gtk = GtkState::Failed;
      const char* display = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      g_gtkFailure = std::string("web view unavailable: GTK could not open a display (DISPLAY=") +
                     (display ? display : "unset") + ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") + ")";
      LogWarning("WebView: " + g_gtkFailure);
    }
  }
  if (g_gtk == GtkState::Failed && reason) *reason = g_gtkFailure;
  return g_gtk == GtkState::Ready;
}

bool WebKitGtkBackend::GtkTried() { return g_gtk != GtkState::Untried; }

std::unique_ptr<NativeWebView> WebKitGtkBackend::Create(std::string& error) {
  if (!EnsureGtk(&error)) return nullptr;
  if (!context_) {
    // Made on first use and then shared by this backend's views. Being ephemeral, it keeps website
    // data in memory rather than on disk.
    auto* context = webkit_web_context_new_ephemeral();
    // WebKit's default, stated: a page with a bad certificate does not load.
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
    context_ = context;
  }
  return std::make_unique<WebKitGtkView>(*this, WEBKIT_WEB_CONTEXT(context_));
}

// Does nothing until a Create has started GTK. Each iteration is non-blocking and returns FALSE
// when nothing was dispatched: with a limit of 10 and work for three iterations, the fourth call
// ends the loop. The limit keeps a busy page from holding up the frame.
void WebKitGtkBackend::Pump() {
  if (g_gtk != GtkState::Ready) return;
  for (int i = 0; i < maxIterations_; ++i) {
    if (!g_main_context_iteration(nullptr, FALSE)) break;
  }
  // Handlers may close or destroy views (even other ones): walk a copy and skip
  // any view that is gone by its turn.
  const std::vector<WebKitGtkView*> views = views_;
  for (WebKitGtkView* v : views) {
    if (std::find(views_.begin(), views_.end(), v) == views_.end()) continue;
    // Placing every time makes the view follow a host window that was moved. Deliver comes last
    // because a handler may destroy v, which must not be touched afterwards.
    v->Place(false);
    v->RunDeferred();
    v->Deliver();
  }
}

void WebKitGtkBackend::SetExtraTrustedAuthority(std::string pemFile) { extraAuthority_ = std::move(pemFile); }

// Decides whether the extra authority vouches for this certificate on this host. Every check must
// pass, and the first that fails puts its reason in `why`, which ends up in the page error.
// Without a configured authority the answer is always no.
bool WebKitGtkBackend::TrustsForHost(void* certificate, const std::string& host, const std::string& port,
                                     std::string* why) const {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (extraAuthority_.empty()) return fail("no test authority is trusted");
  auto* cert = static_cast<GTlsCertificate*>(certificate);
  if (!cert) return fail("no certificate");
  GError* error = nullptr;
  GTlsCertificate* authority = g_tls_certificate_new_from_file(extraAuthority_.c_str(), &error);
  if (!authority) {
    std::string message = error ? error->message : "unreadable";
    if (error) g_error_free(error);
    return fail("the test authority cannot be read: " + message);
  }
  GSocketConnectable* identity = g_network_address_new(host.c_str(), guint16(std::atoi(port.c_str())));
  // Zero flags mean no problem was found; any bit set is a refusal.
  const GTlsCertificateFlags flags = g_tls_certificate_verify(cert, identity, authority);
  g_object_unref(identity);
  g_object_unref(authority);
  if (flags != 0) return fail("it does not verify against the test authority for " + host);
  // The name check by hand as well: verification may leave the identity out.
  bool named = false;
  if (GPtrArray* names = g_tls_certificate_get_dns_names(cert)) {
    for (guint i = 0; i < names->len && !named; ++i) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(names->pdata[i]), &size));
      // The name must equal the host exactly, so a wildcard entry does not count as a match.
      named = data && std::string(data, size) == host;
    }
    g_ptr_array_unref(names);
  }
  if (GPtrArray* addresses = g_tls_certificate_get_ip_addresses(cert)) {
    for (guint i = 0; i < addresses->len && !named; ++i) {
      gchar* text = g_inet_address_to_string(static_cast<GInetAddress*>(addresses->pdata[i]));
      // For a host given as a numeric address, the certificate's IP entries are compared in text
      // form. Either list can supply the match.
      named = text && host == text;
      g_free(text);
    }
    g_ptr_array_unref(addresses);
  }
  if (!named) return fail("it is not made out for " + host);
  return true;
}

void WebKitGtkBackend::SetHostWindow(SDL_Window* window) {
  // Keeps the cached foreign window when nothing changed. A new host drops it and clears
  // foreignTried_, so the next ForeignHostWindow call looks it up again.
  if (window == host_) return;
  host_ = window;
  if (foreignHost_) g_object_unref(foreignHost_);
  foreignHost_ = nullptr;
  foreignTried_ = false;
}

// Gives the host's position and the factor from pixels to window units. A window 1280 units wide
// with 2560 pixels gives 0.5. Without a host, or with a zero width, the scale keeps its default.
WebKitGtkBackend::Placement WebKitGtkBackend::HostPlacement() const {
  Placement p;
  if (!host_) return p;
  SDL_GetWindowPosition(host_, &p.originX, &p.originY);
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(host_, &w, &h);
  SDL_GetWindowSizeInPixels(host_, &pw, &ph);
  if (w > 0 && pw > 0) p.unitsPerPixel = float(w) / float(pw);
  return p;
}

void* WebKitGtkBackend::ForeignHostWindow() {
#ifdef GDK_WINDOWING_X11
  if (!host_ || foreignTried_) return foreignHost_;
  // Set before the attempt, so a failed lookup is remembered too and not repeated on every Show.
  foreignTried_ = true;
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before SDL_GetWindowWMInfo is called.
  SDL_VERSION(&info.version);
  GdkDisplay* display = gdk_display_get_default();
  // Both SDL and GDK must be running on X11, since the window id means nothing to another display
  // type.
  if (SDL_GetWindowWMInfo(host_, &info) && info.subsystem == SDL_SYSWM_X11 && display && GDK_IS_X11_DISPLAY(display)) {
    foreignHost_ = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
  }
#endif
  return foreignHost_;
}

void WebKitGtkBackend::Register(WebKitGtkView* view) { views_.push_back(view); }

// May run while Pump is delivering; Pump walks a copy and checks this list, so the erase does not
// disturb its loop.
void WebKitGtkBackend::Unregister(WebKitGtkView* view) { std::erase(views_, view); }

}  // namespace engine
