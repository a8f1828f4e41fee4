// The WebView component and the native view contract, on the scripted backend.
#include "engine/platform/webview/web_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/webview/scripted_web_view.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::ScriptedWebView;
using engine::ScriptedWebViewBackend;
using engine::WebView;
using Calls = std::vector<std::string>;

// Installs the scripted backend once both members exist and takes it away in the destructor body,
// before either member is destroyed, so the current backend never points at a dead object.
class WebViewTest : public testing::Test {
 protected:
  WebViewTest() { engine::WebViewBackend::SetCurrent(&backend); }
  ~WebViewTest() override { engine::WebViewBackend::SetCurrent(nullptr); }

  WebView* Make() {
    WebView* v = WebView::CreateObject("WebView");
    EXPECT_NE(v, nullptr);
    return v;
  }
  // The cast holds because the fixture's constructor installed the scripted backend before any
  // test body could call Make().
  static ScriptedWebView& Native(WebView* v) { return *static_cast<ScriptedWebView*>(v->Native()); }

  ScriptedWebViewBackend backend;  // outlives the world and its views
  engine::testing::HeadlessWorld hw;
};

TEST_F(WebViewTest, OperationsReachTheNativeViewInOrder) {
  WebView* v = Make();
  v->SetUserAgent("UA");
  v->SetFrame({1, 2, 30, 40});
  v->Load("https://id.example/authorize");
  v->Show();
  v->StopLoading();
  v->ClearCache();
  v->Close();
  // Close() leaves the native view alive, so its call log can still be read here. The whole list
  // is compared, so an extra, missing or reordered call fails.
  EXPECT_EQ(Native(v).Calls(), (Calls{"UserAgent UA", "Frame 1,2 30x40", "Load https://id.example/authorize", "Show",
                                      "Stop", "ClearCache", "Close"}));
  EXPECT_TRUE(v->IsClosed());
  EXPECT_FALSE(Native(v).Visible());

  // Destroying the object destroys the native view at the frame's end.
  v->Object().Destroy();
  EXPECT_EQ(backend.destroyed, 0);
  hw.RunFrames(1);
  EXPECT_EQ(backend.destroyed, 1);
  EXPECT_TRUE(backend.LiveViews().empty());
}

TEST_F(WebViewTest, FrameFollowsTheRectangleUntilItIsGone) {
  engine::RectTransform* panel = engine::CreateUiObject("Panel", nullptr);
  // With anchors and pivot at zero, anchoredPosition is the panel's bottom-left corner, which
  // keeps the expected frame simple arithmetic.
  panel->SetAnchors({0, 0}, {0, 0});
  panel->pivot = {0, 0};
  panel->anchoredPosition = {10, 100};  // y up from the bottom of the 540 x 960 screen
  panel->sizeDelta = {200, 300};
  WebView* v = Make();
  v->FollowRect(panel);
  // No frame has run yet, so FollowRect() must apply the rectangle at once. The view's y runs down
  // from the top: 960 - 100 - 300 = 560.
  EXPECT_EQ(v->Frame(), (engine::Rect{10, 960 - 100 - 300, 200, 300}));

  panel->sizeDelta = {250, 300};
  hw.RunFrames(1);
  EXPECT_EQ(v->Frame(), panel->ScreenRect());
  EXPECT_EQ(v->Frame().width, 250);
  // Counted after the new width has been sent, so the three idle frames below must add nothing.
  const std::size_t calls = Native(v).Calls().size();
  hw.RunFrames(3);
  EXPECT_EQ(Native(v).Calls().size(), calls) << "an unchanged rectangle is not sent again";

  panel->Object().Destroy();
  // The panel goes at the end of the first frame; the second runs with it already gone, when
  // following it would read a dead rectangle.
  hw.RunFrames(2);
  EXPECT_EQ(v->Frame().width, 250) << "the last frame stays";
}

TEST_F(WebViewTest, ARefusingBackendGivesNoObjectAndTheReason) {
  backend.refuseReason = "no display";
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  // Compared after the refusal: a failed creation must not leave a half-made object in the world.
  const std::size_t objects = hw.world().ObjectCount();
  std::string error;
  EXPECT_EQ(WebView::CreateObject("WebView", &error), nullptr);
  // The sink refers to the local `lines`, so the previous one has to be back before this test
  // returns.
  engine::SetLogSink(previous);
  EXPECT_EQ(error, "no display");
  EXPECT_EQ(hw.world().ObjectCount(), objects);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
}

TEST_F(WebViewTest, DeactivationHidesAndActivationShowsAgain) {
  WebView* v = Make();
  v->Show();
  EXPECT_TRUE(Native(v).Visible());
  v->Object().SetActive(false);
  EXPECT_FALSE(Native(v).Visible());
  v->Object().SetActive(true);
  EXPECT_TRUE(Native(v).Visible());

  // The wish to be shown is kept apart from activation: after Hide(), a round of deactivating and
  // activating must not bring the view back.
  v->Hide();
  v->Object().SetActive(false);
  v->Object().SetActive(true);
  EXPECT_FALSE(Native(v).Visible()) << "hidden by the game, not by deactivation";

  v->Close();
  v->Show();
  EXPECT_FALSE(Native(v).Visible()) << "a closed view does not come back";
}

struct CloseCase {
  const char* name;
  int answer;  // -1: no handler, 0: refuse, 1: allow
  bool closes;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// WebViewTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WebViewCloseRequest : public WebViewTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(WebViewCloseRequest, TheAnswerDecides) {
  WebView* v = Make();
  v->Show();
  int asked = 0;
  // For -1 the handler stays unset, which is a different case from a handler that answers false:
  // without one the request closes the view.
  if (GetParam().answer >= 0) {
    v->closeRequested = [&] {
      ++asked;
      return GetParam().answer == 1;
    };
  }
  Native(v).SimulateCloseRequest();
  EXPECT_EQ(asked, GetParam().answer >= 0 ? 1 : 0);
  EXPECT_EQ(v->IsClosed(), GetParam().closes);
  EXPECT_EQ(Native(v).Visible(), !GetParam().closes);
}

// The lambda's result becomes part of the test name, so case names must be unique and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, WebViewCloseRequest,
                         testing::Values(CloseCase{"NoHandler", -1, true}, CloseCase{"Refused", 0, false},
                                         CloseCase{"Allowed", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebViewTest, NotificationsReachSubscribersUntilClosed) {
  WebView* v = Make();
  std::vector<std::string> seen;
  v->pageStarted.Subscribe([&](const std::string& url) { seen.push_back("start " + url); });
  v->pageError.Subscribe([&](const std::string& url, int code, const std::string& text) {
    seen.push_back("error " + url + " " + std::to_string(code) + " " + text);
  });
  // deliverOnPump is left alone here, so notifications arrive inside the Simulate call and no
  // frame has to run.
  Native(v).SimulatePageStarted("https://a/");
  Native(v).SimulatePageError("https://a/", -1009, "offline");
  v->Close();
  Native(v).SimulatePageStarted("https://b/");
  Native(v).SimulateCloseRequest();
  EXPECT_EQ(seen, (Calls{"start https://a/", "error https://a/ -1009 offline"}));
}

TEST_F(WebViewTest, PumpsOnceAFrameWhateverTheNumberOfViews) {
  Make();
  Make();
  hw.RunFrames(5);
  // Two views over five frames give 5 pumps, not 10: the pump belongs to the backend, not to each
  // view.
  EXPECT_EQ(backend.pumps, 5);
}

TEST_F(WebViewTest, QueuedNotificationsArriveAtThePumpAndStopWhenAHandlerCloses) {
  backend.deliverOnPump = true;
  WebView* v = Make();
  std::vector<std::string> seen;
  v->pageStarted.Subscribe([&](const std::string& url) {
    seen.push_back(url);
    if (url == "quillmoor.demo://callback?code=abc") v->Close();
  });
  // All three wait in the queue. The second one's handler closes the view during delivery, so the
  // third must be dropped although it was queued before the close.
  Native(v).SimulatePageStarted("https://id.example/login");
  Native(v).SimulatePageStarted("quillmoor.demo://callback?code=abc");
  Native(v).SimulatePageStarted("https://id.example/after");
  EXPECT_TRUE(seen.empty()) << "nothing before the frame";
  hw.RunFrames(1);
  EXPECT_EQ(seen, (Calls{"https://id.example/login", "quillmoor.demo://callback?code=abc"}));
}

// A handler may destroy the native view itself while its queue is delivered.
TEST(NativeWebView, AHandlerMayDestroyTheViewItIsCalledFrom) {
  ScriptedWebViewBackend backend;
  backend.deliverOnPump = true;
  std::string error;
  std::unique_ptr<engine::NativeWebView> view = backend.Create(error);
  int errors = 0;
  // Runs inside Pump(), so delivery has to notice that the view is gone and drop the error still
  // queued behind this notification.
  view->SetPageStartedHandler([&](const std::string&) { view.reset(); });
  view->SetPageErrorHandler([&](const std::string&, int, const std::string&) { ++errors; });
  // Valid only until Pump(), where the handler frees the view; nothing may use this pointer
  // afterwards.
  auto* scripted = static_cast<ScriptedWebView*>(view.get());
  scripted->SimulatePageStarted("https://a/");
  scripted->SimulatePageError("https://a/", 1, "late");
  backend.Pump();
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(backend.destroyed, 1);
}

TEST(WebViewBackend, WithoutAnInstalledBackendThePlatformOneServes) {
  // With no backend set, Current() falls back to the platform's, whose name depends on how the
  // engine was built.
  engine::WebViewBackend::SetCurrent(nullptr);
  const std::string_view name = engine::WebViewBackend::Current().Name();
  EXPECT_EQ(name, engine::WebKitGtkBuiltIn() ? "webkitgtk" : "none");
}

TEST(WebViewBackend, AWebKitModuleThatDoesNotLoadRefusesViewsWithTheReason) {
#ifndef TESSEL_WEBKIT_MODULE
  GTEST_SKIP() << "this build has no WebKitGTK module (none, or linked in under the sanitizers)";
#endif
  ::setenv("TESSEL_WEBKIT_MODULE", "/nonexistent/libtessel_webkit.so", 1);
  // The module path must be taken up during this call: the variable is unset again before the
  // first Create(), yet the error still has to name the path.
  std::unique_ptr<engine::WebViewBackend> backend = engine::CreatePlatformWebViewBackend();
  ::unsetenv("TESSEL_WEBKIT_MODULE");
  EXPECT_EQ(backend->Name(), "webkitgtk");
  backend->Pump();  // nothing loaded, nothing to run
  // The second attempt must refuse with the same full reason, not with an empty error left over
  // from the first failure.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    EXPECT_EQ(backend->Create(error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libtessel_webkit.so"), std::string::npos) << error;
  }
}

}  // namespace
