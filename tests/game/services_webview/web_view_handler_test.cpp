// WebViewHandler on the scripted web view backend: what the sign-in bridge relies on.
#include "game/services/web_view_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/webview/scripted_web_view.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::ScriptedWebView;
using Calls = std::vector<std::string>;

// The whole user agent string the handler must give its view. It is compared character for
// character in the call list below, so a change on either side fails that test.
constexpr const char* kUa =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like Gecko) "
    "Version/11.0 Mobile/15A356 Safari/604.1";

class WebViewHandlerTest : public testing::Test {
 protected:
  // The scripted backend is installed before the handler exists, so a view the handler opens is a
  // scripted one. Tests then set an address and activate the object themselves.
  WebViewHandlerTest() {
    engine::WebViewBackend::SetCurrent(&backend);
    // Built inactive, as a scene keeps the sign-in web view until it is needed.
    engine::World::BuildScope build(hw.world());
    rect = engine::CreateUiObject("WebRect", nullptr);
    // With anchors and pivot at zero, anchoredPosition is the rectangle's lower-left corner
    // measured upwards from the bottom of the screen. The view's frame is measured downwards from
    // the top, which is why the expected numbers differ.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->pivot = {0, 0};
    rect->anchoredPosition = {20, 40};
    rect->sizeDelta = {500, 800};
    object = hw.world().CreateObject("WebViewHandler");
    handler = object->AddComponent<Game::WebViewHandler>();
    handler->_webRect = rect;
    // The build scope is still open here and closes only when the constructor body ends, so the
    // object is already inactive by then.
    object->SetActive(false);
  }
  // The destructor body runs before the members are destroyed, so the backend stops being the
  // current one while the world still lives. The backend object itself is declared before hw and
  // goes after it, which lets views be torn down with the world.
  ~WebViewHandlerTest() override { engine::WebViewBackend::SetCurrent(nullptr); }

  [[nodiscard]] ScriptedWebView* View() const { return backend.LastView(); }

  engine::ScriptedWebViewBackend backend;  // outlives the world
  engine::testing::HeadlessWorld hw;
  engine::RectTransform* rect = nullptr;
  engine::SceneObject* object = nullptr;
  Game::WebViewHandler* handler = nullptr;
};

TEST_F(WebViewHandlerTest, ActivationWithAnAddressOpensTheViewOverTheRectangle) {
  handler->SetUrl("https://id.example/authorize?client_id=demo");
  EXPECT_EQ(backend.created, 0) << "only stored while closed";
  object->SetActive(true);
  ASSERT_TRUE(handler->IsOpen());
  ASSERT_NE(View(), nullptr);
  // The order matters as well as the content: user agent and frame are set before the page loads,
  // and the view is shown last. On a screen 960 high, the rectangle at y 40 with height 800 has
  // its top edge at 960 - 40 - 800 = 120.
  EXPECT_EQ(View()->Calls(), (Calls{std::string("UserAgent ") + kUa, "Frame 20,120 500x800",
                                    "Load https://id.example/authorize?client_id=demo", "Show"}));
  EXPECT_TRUE(View()->Visible());
  EXPECT_EQ(handler->_webView.Get()->Native(), View());

  // The frame follows the rectangle.
  rect->anchoredPosition = {0, 0};
  hw.RunFrames(1);
  // Moving the rectangle to the origin gives 960 - 0 - 800 = 160 for the top edge.
  EXPECT_EQ(View()->Frame(), (engine::Rect{0, 160, 500, 800}));
}

// An empty address opens nothing, and setting one afterwards does not either: only
// the next activation does.
TEST_F(WebViewHandlerTest, AnEmptyAddressOpensNothingUntilTheNextActivation) {
  object->SetActive(true);
  EXPECT_FALSE(handler->IsOpen());
  handler->SetUrl("https://id.example/authorize");
  hw.RunFrames(2);
  EXPECT_FALSE(handler->IsOpen());
  EXPECT_EQ(backend.created, 0);

  // Switching off and on again is what makes the handler look at the stored address; the two
  // frames above did not.
  object->SetActive(false);
  object->SetActive(true);
  ASSERT_TRUE(handler->IsOpen());
  EXPECT_EQ(View()->Url(), "https://id.example/authorize");
}

// With a view open, SetUrl both stores the address and loads it within the same call; no frame
// runs between the calls and the checks.
TEST_F(WebViewHandlerTest, SettingTheAddressWhileOpenLoadsIt) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  handler->SetUrl("https://id.example/b");
  EXPECT_EQ(handler->Url(), "https://id.example/b");
  EXPECT_EQ(View()->Calls().back(), "Load https://id.example/b");
  handler->SetUrl("");  // the bridge clears it before closing: nothing to load
  EXPECT_EQ(View()->Calls().back(), "Load https://id.example/b");
}

// Closing has two stages. The cache clearing and the close happen inside SetActive(false), so they
// are checked at once, while the view's object and the native view are checked only after a frame
// has run.
TEST_F(WebViewHandlerTest, DeactivationClearsTheCacheAndDestroysTheView) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  ScriptedWebView* view = View();
  // A handle is kept instead of a pointer because it can still be asked whether the object is
  // alive after the object has gone.
  engine::ObjectHandle viewObject = handler->_webView.Get()->ObjectRef();
  object->SetActive(false);
  EXPECT_FALSE(handler->IsOpen());
  EXPECT_EQ(view->Calls().back(), "Close");
  // The second to last call: the cache has to be cleared while the view is still open, so
  // ClearCache must come directly before Close.
  EXPECT_EQ(view->Calls()[view->Calls().size() - 2], "ClearCache");
  hw.RunFrames(1);
  EXPECT_FALSE(viewObject.Alive());
  EXPECT_EQ(backend.destroyed, 1);
  EXPECT_TRUE(backend.LiveViews().empty());

  // Reactivation opens a fresh one with the stored address.
  object->SetActive(true);
  ASSERT_TRUE(handler->IsOpen());
  // The backend counts views over its whole life, so the closed one is included.
  EXPECT_EQ(backend.created, 2);
  EXPECT_EQ(View()->Url(), "https://id.example/a");
}

// After a close request from the page the object stays active, so activity alone does not tell
// whether a view is open; callers have to ask IsOpen.
TEST_F(WebViewHandlerTest, ThePagesCloseRequestClosesTheViewButNotTheHandler) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  View()->SimulateCloseRequest();
  EXPECT_FALSE(handler->IsOpen());
  EXPECT_TRUE(handler->IsActiveAndEnabled());
  EXPECT_TRUE(object->ActiveSelf());
  hw.RunFrames(1);
  EXPECT_TRUE(backend.LiveViews().empty());
}

TEST_F(WebViewHandlerTest, PageStartsAndErrorsAreForwardedWithTheView) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  // Kept so that the subscribers can check that the view handed to them is the handler's own.
  engine::WebView* webView = handler->_webView.Get();
  Calls seen;
  handler->OnPageLoad.Subscribe([&](engine::WebView* v, const std::string& url) {
    seen.push_back(std::string(v == webView ? "same " : "other ") + "load " + url);
  });
  handler->OnPageErrorReceived.Subscribe([&](engine::WebView* v, int code, const std::string& message) {
    seen.push_back(std::string(v == webView ? "same " : "other ") + "error " + std::to_string(code) + " " + message);
  });
  View()->SimulatePageStarted("https://id.example/login");
  // Code and message arrive unchanged, but the failing address is not among the arguments a
  // subscriber gets.
  View()->SimulatePageError("https://id.example/login", -1004, "Could not connect to the server.");
  EXPECT_EQ(seen, (Calls{"same load https://id.example/login", "same error -1004 Could not connect to the server."}));
  EXPECT_TRUE(handler->IsOpen()) << "an error is only forwarded";
}

TEST_F(WebViewHandlerTest, EventsWithoutSubscribersDoNothing) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  View()->SimulatePageStarted("https://id.example/login");
  View()->SimulatePageError("https://id.example/login", 500, "boom");
  EXPECT_TRUE(handler->IsOpen());
}

// As the bridge does: close from inside the page-start event, at the pump.
TEST_F(WebViewHandlerTest, ClosingFromThePageStartSilencesTheRest) {
  // Events now wait for a frame instead of arriving inside the Simulate calls, so the error below
  // is already queued when the page start is handled.
  backend.deliverOnPump = true;
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  Calls seen;
  handler->OnPageLoad.Subscribe([&](engine::WebView* v, const std::string& url) {
    seen.push_back(url);
    if (url.starts_with("quillmoor.demo://callback")) {
      // The address is emptied before the object goes inactive, so a later activation finds
      // nothing to open.
      v->StopLoading();
      handler->SetUrl("");
      object->SetActive(false);
    }
  });
  handler->OnPageErrorReceived.Subscribe([&](engine::WebView*, int, const std::string& m) { seen.push_back(m); });
  View()->SimulatePageStarted("quillmoor.demo://callback?code=abc&state=xyz");
  View()->SimulatePageError("quillmoor.demo://callback?code=abc&state=xyz", 0, "unsupported scheme");
  hw.RunFrames(2);
  // Only the page start was seen. The error queued behind it was dropped because its view had been
  // closed in the meantime.
  EXPECT_EQ(seen, (Calls{"quillmoor.demo://callback?code=abc&state=xyz"}));
  EXPECT_FALSE(handler->IsOpen());
  EXPECT_TRUE(backend.LiveViews().empty());
}

TEST_F(WebViewHandlerTest, CreateWebViewByHandReplacesAnOpenView) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  // The first view must be closed when the second replaces it: two were created in all, but one is
  // live after the frame.
  handler->CreateWebView();
  hw.RunFrames(1);
  EXPECT_EQ(backend.created, 2);
  EXPECT_EQ(backend.LiveViews().size(), 1u);
  handler->CloseWebView();
  handler->CloseWebView();  // closing twice is harmless
  EXPECT_FALSE(handler->IsOpen());
}

// When the backend refuses to make a view, activation leaves the handler without one. SetUrl and
// CloseWebView must cope with that, and the address is still stored.
TEST_F(WebViewHandlerTest, APlatformWithoutWebViewsLeavesTheHandlerClosed) {
  backend.refuseReason = "web view unavailable: no display";
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  hw.RunFrames(1);
  EXPECT_FALSE(handler->IsOpen());
  handler->SetUrl("https://id.example/b");
  handler->CloseWebView();
  EXPECT_EQ(handler->Url(), "https://id.example/b");
}

TEST_F(WebViewHandlerTest, WithoutARectangleTheViewCoversTheScreen) {
  handler->_webRect = {};
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  EXPECT_EQ(View()->Frame(), (engine::Rect{0, 0, float(engine::Screen::Width()), float(engine::Screen::Height())}));
}

TEST_F(WebViewHandlerTest, DestroyingTheHandlerClosesItsView) {
  handler->SetUrl("https://id.example/a");
  object->SetActive(true);
  object->Destroy();
  hw.RunFrames(1);
  EXPECT_TRUE(backend.LiveViews().empty());
}

// A view opened by hand on a handler that never became active outlives it; what
// that page does afterwards must reach no one.
TEST_F(WebViewHandlerTest, AViewOutlivingItsHandlerReachesNoOne) {
  // This needs neither an active object nor an address. Since the handler was never active,
  // destroying its object does not close the view, unlike in the test above.
  handler->CreateWebView();
  ASSERT_TRUE(handler->IsOpen());
  ScriptedWebView* view = View();
  object->Destroy();
  hw.RunFrames(1);
  ASSERT_EQ(backend.LiveViews().size(), 1u);
  // The view's events must no longer lead to the destroyed handler, or these calls would use a
  // dead object. The close request still closes the view itself.
  view->SimulatePageStarted("https://id.example/late");
  view->SimulateCloseRequest();
  EXPECT_TRUE(view->IsClosed());
}

}  // namespace
