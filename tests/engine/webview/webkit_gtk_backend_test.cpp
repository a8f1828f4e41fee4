// The WebKitGTK backend against a real page on loopback, in a real window (Xvfb
// under scripts/test). The provider's part is played by a tiny server: a page that
// moves on to an authorization address, which answers 303 to the game's custom
// redirect scheme. That redirect never starts a load of its own in WebKit, so only
// the navigation policy sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_address.h"
#include "engine/platform/webview/web_view_backend.h"
#include "tests/engine/net/loopback_server.h"

#ifdef TESSEL_HAVE_WEBKITGTK
#include "engine/platform/webview/webkit_gtk_backend.h"
#endif

namespace {

#ifdef TESSEL_HAVE_WEBKITGTK

constexpr const char* kRedirect = "quillmoor.demo://callback?code=abc&state=xyz";

// Pumps like the frame loop would, until `done` or the deadline.
bool PumpUntil(engine::WebViewBackend& backend, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    backend.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a frame's idle time, shortened
  }
  return true;
}

void RunRedirectToCustomScheme() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  // WebKit's process sandbox cannot run as root in a container; tests only.
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  // No screen reader here: skip the accessibility bus and its session-bus lookup.
  setenv("NO_AT_BRIDGE", "1", 1);

  nettest::LoopbackHttpServer server([](const nettest::ServerRequest& request) {
    nettest::ServerReply reply;
    if (request.target == "/start") {
      reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      reply.body =
          "<!doctype html><title>Sign in</title>"
          "<meta http-equiv=\"refresh\" content=\"0; url=/authorize?client_id=demo\">"
          "<p>Signing in...</p>";
    } else if (request.target.starts_with("/authorize")) {
      reply.status = 302;
      reply.headers = {{"Location", "/landing"}};
    } else if (request.target == "/landing") {
      reply.status = 303;
      reply.headers = {{"Location", kRedirect}};
    } else {
      reply.status = 404;
    }
    return reply;
  });

  engine::WebKitGtkBackend backend;
  std::string error;
  std::unique_ptr<engine::NativeWebView> view = backend.Create(error);
  ASSERT_NE(view, nullptr) << error;

  std::vector<std::string> started;
  std::vector<std::string> errors;
  view->SetPageStartedHandler([&](const std::string& url) { started.push_back(url); });
  view->SetPageErrorHandler([&](const std::string& url, int code, const std::string& text) {
    errors.push_back(url + " " + std::to_string(code) + " " + text);
  });
  // The address as reported, unparsed: the bridge compares its prefix.
  auto sawRedirect = [&] {
    for (const auto& u : started) {
      if (engine::SameWebAddress(u, kRedirect)) return true;
    }
    return false;
  };

  view->SetUserAgent("TesselTest/1.0");
  view->SetFrame({10, 20, 320, 480});
  view->Load(server.Url("/start"));
  view->Show();
  EXPECT_TRUE(view->Visible());

  ASSERT_TRUE(PumpUntil(backend, sawRedirect, std::chrono::seconds(20)))
      << "pages started: " << started.size() << (started.empty() ? "" : ", last " + started.back());
  // Each navigation once, the plain redirect too, the custom-scheme redirect last.
  const std::vector<std::string> expected = {server.Url("/start"), server.Url("/authorize?client_id=demo"),
                                             server.Url("/landing"), kRedirect};
  EXPECT_EQ(started, expected);
  EXPECT_EQ(server.Requests().back().Header("User-Agent"), "TesselTest/1.0");

  // Once closed, whatever the page still does reaches no one.
  const std::size_t seen = started.size() + errors.size();
  view->StopLoading();
  view->ClearCache();
  view->Close();
  EXPECT_FALSE(view->Visible());
  view->Load(server.Url("/start"));
  for (int i = 0; i < 50; ++i) backend.Pump();
  EXPECT_EQ(started.size() + errors.size(), seen);
  view.reset();

  // A page that cannot be reached is reported with its address and the reason. A
  // fresh view: the first one's late loads would race with this one.
  std::string refused;
  {
    nettest::LoopbackHttpServer gone([](const nettest::ServerRequest&) { return nettest::ServerReply{}; });
    refused = gone.Url("/gone");
  }  // nothing listens there any more
  std::unique_ptr<engine::NativeWebView> second = backend.Create(error);
  ASSERT_NE(second, nullptr) << error;
  std::vector<std::string> secondErrors;
  second->SetPageErrorHandler([&](const std::string& url, int code, const std::string& text) {
    secondErrors.push_back(url + " " + std::to_string(code) + " " + text);
  });
  second->SetFrame({0, 0, 200, 200});
  second->Load(refused);
  second->Show();
  ASSERT_TRUE(PumpUntil(
      backend, [&] { return !secondErrors.empty(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(secondErrors.front().starts_with(refused + " ")) << secondErrors.front();
  EXPECT_GT(secondErrors.front().size(), refused.size() + 3) << "no code or description: " << secondErrors.front();
  second.reset();
  backend.Pump();
}

#endif

TEST(WebKitGtkBackend, ReportsTheRedirectToTheCustomSchemeAsAPageStart) {
#ifdef TESSEL_HAVE_WEBKITGTK
  RunRedirectToCustomScheme();
#else
  GTEST_SKIP() << "built without WebKitGTK";
#endif
}

// Runs in its own process under ctest; after the test above in one process it
// skips, GTK having started. Without a display GTK cannot start: no view, a reason, and no crash.
TEST(WebKitGtkBackend, WithoutADisplayCreationRefusesWithTheReason) {
#ifdef TESSEL_HAVE_WEBKITGTK
  if (engine::WebKitGtkBackend::GtkTried()) GTEST_SKIP() << "GTK already started in this process";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  engine::WebKitGtkBackend backend;
  std::string error;
  EXPECT_EQ(backend.Create(error), nullptr);
  EXPECT_NE(error.find("could not open a display"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(backend.Create(error), nullptr) << "refused for good";
  EXPECT_FALSE(error.empty());
  backend.Pump();  // harmless
#else
  GTEST_SKIP() << "built without WebKitGTK";
#endif
}

}  // namespace
