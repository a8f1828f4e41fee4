// The whole sign-in as a player does it: the home screen's button, the provider's
// login and consent pages in the real web view (WebKitGTK, under Xvfb in
// scripts/test), filled in the page, the redirect caught, the web view closed; then
// the sign-out through the end-session page. And a provider whose certificate is
// made out for another host: the web view refuses it. TESSEL_SIGNIN_SHOTS=<folder>
// keeps a picture of the home screen with the provider's page over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/webview/native_web_view.h"
#include "engine/platform/webview/web_view.h"
#include "engine/platform/webview/web_view_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/storage/prefs.h"
#include "engine/ui/text.h"
#include "engine/testing/headless_world.h"
#include "engine/storage/token_cipher.h"
#include "game/core/base_scene.h"
#include "game/map/map_scenes.h"
#include "game/play/play_scenes.h"
#include "game/services/web_view_handler.h"
#include "game/signin/account_widgets.h"
#include "game/signin/oauth_data.h"
#include "game/signin/sign_in_behavior.h"
#include "tests/game/signin/provider_fixture.h"

#ifdef TESSEL_HAVE_WEBKITGTK
#include <gtk/gtk.h>
#endif

namespace {

using namespace std::chrono_literals;

// Fills whichever of the provider's forms the page shows, once per page.
constexpr const char* kFillForms = R"js(
(function () {
  if (window.__filled) return;
  var submit = document.getElementById('submit');
  if (!submit) return;
  var user = document.getElementById('username');
  if (user) {
    user.value = 'demo';
    document.getElementById('password').value = 'demo';
  }
  window.__filled = true;
  submit.click();
})();
)js";

bool PrepareDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  // WebKit's process sandbox cannot run as root in a container; tests only.
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  return true;
}

class SignInWebViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signintest::UseFileKeyStore();
    Tessel::Game::Scenes::RegisterPlayScenes();
    Tessel::Game::Scenes::RegisterMapScenes();
  }
};

#ifdef TESSEL_HAVE_WEBKITGTK

// The part of the X screen where the web view is, pasted over the game's picture.
void KeepComposite(engine::OffscreenPainter& painter, const engine::Rect& frame, const char* file) {
  const char* dir = std::getenv("TESSEL_SIGNIN_SHOTS");
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + file;
  ASSERT_TRUE(painter.SavePng(path));
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, int(frame.x), int(frame.y), int(frame.width), int(frame.height));
  GdkPixbuf* game = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_TRUE(screen && game);
  gdk_pixbuf_copy_area(screen, 0, 0, int(frame.width), int(frame.height), game, int(frame.x), int(frame.y));
  EXPECT_TRUE(gdk_pixbuf_save(game, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(screen);
  g_object_unref(game);
}

TEST_F(SignInWebViewTest, WholeSignInAndSignOutThroughTheRealWebView) {
  if (!PrepareDisplay()) GTEST_SKIP() << "no display";
  signintest::DevProvider provider;
  ASSERT_TRUE(provider.Running()) << provider.StartError();
  OAuthConfig::SetAuthoritySetting(provider.Issuer());
  OAuthConfig::SetCaFileSetting(provider.CaFile());

  engine::testing::HeadlessWorld hw;
  engine::Screen::SetSize(540, 960);
  engine::OffscreenPainter painter{540, 960};
  engine::RenderSystem render{&painter};
  hw.world().AddSystem(&render);
  hw.world().LoadScene("HomeScene");
  hw.RunFor(1.0);
  // Past the daily bonus, so the home screen itself shows.
  for (int i = 0; i < 5; ++i) {
    auto* scene = hw.world().FindObjectOfType<Tessel::Core::BaseScene>();
    if (!scene || !scene->CurrentPopup()) break;
    scene->CloseCurrentPopup();
    hw.RunFor(0.6);
  }
  SignInBehavior* signIn = SignInBehavior::Instance();
  ASSERT_NE(signIn, nullptr);
  Game::WebViewHandler* handler = signIn->WebViewHandler.Get();
  ASSERT_NE(handler, nullptr);
  std::vector<std::string> events;
  std::vector<std::string> pages;
  signIn->OnLoginStatusUpdate.Subscribe([&](OAuthStatus s) { events.emplace_back(ToString(s)); });
  handler->OnPageLoad.Subscribe([&](engine::WebView*, const std::string& url) { pages.push_back(url); });

  auto runUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit, bool fill) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int frame = 0;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      hw.RunFrames(1);
      if (fill && ++frame % 15 == 0) {
        if (engine::WebView* view = handler->_webView.Get()) view->EvaluateScript(kFillForms);
      }
      std::this_thread::sleep_for(5ms);
    }
    return done();
  };
  auto saw = [&](const char* status) { return std::find(events.begin(), events.end(), status) != events.end(); };

  signIn->ClickSignInOrSignOut();
  // The login page is up: the picture of the home screen with the provider's page.
  ASSERT_TRUE(runUntil(
      [&] {
        return std::any_of(pages.begin(), pages.end(),
                           [](const std::string& p) { return p.find("/interaction/") != std::string::npos; });
      },
      30s, false));
  runUntil([] { return false; }, 2s, false);  // let the page draw
  ASSERT_TRUE(handler->IsOpen());
  KeepComposite(painter, handler->_webView.Get()->Frame(), "home_signing_in.png");

  ASSERT_TRUE(runUntil([&] { return saw("SignInSuccessful") || saw("SignInError"); }, 60s, true));
  ASSERT_TRUE(saw("SignInSuccessful"));
  EXPECT_FALSE(handler->IsOpen()) << "the web view closes on the redirect";
  EXPECT_FALSE(handler->Object().ActiveSelf());
  EXPECT_TRUE(signIn->_signInState.IsSignedIn);
  EXPECT_EQ(hw.world().FindObjectOfType<LoginNameText>()->textComponent.Get()->text, "Willkommen Demo Player");
  EXPECT_TRUE(engine::TokenCipher::IsSealed(engine::Prefs::GetString(OAuthData::kRefreshTokenKey)));
  // Every page the web view started, the redirect last; the redirect's code went to no log.
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(WebViewBrowser::IsRedirect(pages.back(), "quillmoor.demo://callback"));

  signIn->ClickSignInOrSignOut();
  ASSERT_TRUE(
      runUntil([&] { return saw("SignOutSuccessful") || saw("SignOutError") || saw("SignOutFailed"); }, 60s, true));
  EXPECT_TRUE(saw("SignOutSuccessful"));
  EXPECT_FALSE(signIn->_signInState.IsSignedIn);
  EXPECT_FALSE(engine::Prefs::HasKey(OAuthData::kRefreshTokenKey));
  EXPECT_FALSE(handler->IsOpen());

  hw.world().RemoveSystem(&render);
  OAuthConfig::SetAuthoritySetting("");
  OAuthConfig::SetCaFileSetting("");
}

TEST_F(SignInWebViewTest, CertificateForAnotherHostIsRefusedByTheWebView) {
  if (!PrepareDisplay()) GTEST_SKIP() << "no display";
  signintest::DevProvider other(signintest::DevProvider::Options{"elsewhere.test", false});
  ASSERT_TRUE(other.Running()) << other.StartError();
  engine::testing::HeadlessWorld hw;
  engine::WebViewBackend& backend = engine::WebViewBackend::Current();
  backend.SetExtraTrustedAuthority(other.CaFile());
  std::string error;
  std::unique_ptr<engine::NativeWebView> view = backend.Create(error);
  ASSERT_NE(view, nullptr) << error;
  std::vector<std::string> errors;
  view->SetPageErrorHandler([&](const std::string&, int, const std::string& text) { errors.push_back(text); });
  view->Load(other.Issuer() + "/.well-known/openid-configuration");
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (errors.empty() && std::chrono::steady_clock::now() < deadline) {
    backend.Pump();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("the page's certificate was refused"), std::string::npos) << errors[0];
  backend.SetExtraTrustedAuthority("");
}

#endif

}  // namespace
