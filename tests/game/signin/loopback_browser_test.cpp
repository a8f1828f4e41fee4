// The system-browser setting: the provider's pages in "the player's browser" (here a
// form-filling walker on its own thread), the answer sent to the game's one-time
// loopback listener, then the sign-out the same way.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "game/signin/loopback_browser.h"
#include "tests/game/signin/sign_in_fixture.h"

namespace {

using signintest::SignInWorld;

// Turns each %XX into its byte: "%3A%2F" becomes ":/". A percent sign with fewer than two
// characters after it is copied as it stands, and a plus sign is not turned into a space.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

using LoopbackBrowserTest = signintest::ProviderSuite;

TEST_F(LoopbackBrowserTest, SignInAndOutThroughTheSystemBrowserAndALoopbackRedirect) {
  ASSERT_TRUE(provider->Running()) << provider->StartError();
  SignInWorld w(provider, false);
  // The browser is chosen during initialization, so the setting has to be made before that call.
  w.config->UseSystemBrowser = true;
  w.signIn->InitializeSignInBehaviour();
  auto* loopback = dynamic_cast<LoopbackBrowser*>(w.signIn->_authClient->Browser());
  ASSERT_NE(loopback, nullptr) << "the setting picks the system browser";

  std::vector<std::thread> browsers;
  // Declared after the vector, so it is destroyed first and joins what is left. A failed ASSERT
  // returns early, and destroying a thread that is still joinable would end the whole test
  // program.
  struct JoinAll {
    std::vector<std::thread>& threads;
    ~JoinAll() {
      for (std::thread& t : threads)
        if (t.joinable()) t.join();
    }
  } joinAll{browsers};
  std::vector<std::string> opened;
  // One browser with its cookies for both visits, as a player's browser has.
  auto walker = std::make_shared<signintest::FormBrowser>(provider->CaFile(), "http://127.0.0.1/callback");
  // The walker only keeps the answer in lastReply. It must reach the game through the listener, as
  // a real browser's would, not through a direct callback.
  walker->deliver = false;
  loopback->openInBrowser = [&](const std::string& url) {
    opened.push_back(url);
    std::smatch m;
    // Sign-in and sign-out name the parameter differently. Either way group 2 is the still escaped
    // address, up to the next ampersand.
    const std::regex re("(redirect_uri|post_logout_redirect_uri)=([^&]*)");
    ASSERT_TRUE(std::regex_search(url, m, re));
    const std::string redirect = Unescape(m[2].str());
    EXPECT_TRUE(std::regex_match(redirect, std::regex("http://127\\.0\\.0\\.1:[0-9]+/callback"))) << redirect;
    // The player's browser: walks the pages, then follows the redirect to the game.
    for (std::thread& t : browsers) t.join();
    // The previous visit has been joined by now, so the shared walker is never used by two threads
    // at once.
    browsers.clear();
    // Everything is captured by value, because url and redirect are gone when this callback
    // returns while the thread runs on.
    browsers.emplace_back([walker, redirect, url] {
      walker->SetRedirect(redirect);
      walker->Launch(url);
      // lastReply is the query with its leading question mark, so appending it to the redirect
      // gives the full callback address.
      if (walker->lastReply) (void)walker->Fetch(redirect + *walker->lastReply);
    });
  };

  w.signIn->ClickSignInOrSignOut();
  // Waiting for success or error ends the wait promptly on a failure too; the next check then
  // tells the two apart and prints the error.
  ASSERT_TRUE(w.RunUntil([&] { return w.Saw(OAuthStatus::SignInSuccessful) || w.Saw(OAuthStatus::SignInError); }, 40))
      << w.Logs();
  EXPECT_TRUE(w.Saw(OAuthStatus::SignInSuccessful)) << (w.errors.empty() ? "" : w.errors[0]);
  EXPECT_EQ(w.logins.back().UserName, "Demo Player");
  EXPECT_EQ(loopback->Port(), 0) << "the listener is gone once the answer came";

  w.signIn->ClickSignInOrSignOut();
  ASSERT_TRUE(w.RunUntil(
      [&] {
        return w.Saw(OAuthStatus::SignOutSuccessful) || w.Saw(OAuthStatus::SignOutError) ||
               w.Saw(OAuthStatus::SignOutFailed);
      },
      40));
  EXPECT_TRUE(w.Saw(OAuthStatus::SignOutSuccessful)) << w.Logs();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[1].find("/session/end?"), std::string::npos);
}

TEST_F(LoopbackBrowserTest, ListenerTakesOnlyItsOwnPath) {
  LoopbackBrowser browser;
  browser.openInBrowser = [](const std::string&) {};
  // Asking for the redirect is what opens the listener, so the port is known before InvokeAsync is
  // called.
  const std::string redirect = browser.RedirectFor("quillmoor.demo://callback");
  ASSERT_NE(browser.Port(), 0);
  // A component to run the coroutine on; it stores the answer where the loop below can see it.
  struct Runner : engine::Component {
    std::optional<BrowserResult> result;
    engine::Task<> Call(MobileBrowser* b) {
      engine::Task<BrowserResult> call = b->InvokeAsync(BrowserOptions{"https://id.example/auth", {}});
      BrowserResult r = co_await call;
      result = std::move(r);
    }
  };
  engine::testing::HeadlessWorld hw;
  auto* runner = hw.world().CreateObject("Runner")->AddComponent<Runner>();
  runner->StartTask(runner->Call(&browser));
  const std::string base = "http://127.0.0.1:" + std::to_string(browser.Port());
  // Fetch blocks until it is answered, so it runs beside the frames that let the waiting task
  // continue. The wrong path is always requested first, so a listener that took any path would
  // return the wrong code.
  std::thread other([base] {
    signintest::FormBrowser b("", "x://y");
    (void)b.Fetch(base + "/elsewhere?code=evil");
    (void)b.Fetch(base + "/callback?code=abc&state=s");
  });
  for (int i = 0; i < 2000 && !runner->result; ++i) {
    hw.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Joined before the first ASSERT, so an early return cannot leave a running thread behind.
  other.join();
  ASSERT_TRUE(runner->result.has_value());
  EXPECT_EQ(runner->result->Response, "?code=abc&state=s");
}

}  // namespace
