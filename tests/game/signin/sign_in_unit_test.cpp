// The sign-in parts that need no provider: the redirect comparison and the web view
// bridge, the certificate decision, the account claims, and what start-up makes of
// a stored record.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/platform/webview/scripted_web_view.h"
#include "engine/platform/webview/web_view_backend.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/services/web_view_handler.h"
#include "game/signin/certificate_handler.h"
#include "tests/game/signin/sign_in_fixture.h"

namespace {

using namespace std::chrono_literals;

// Exercises the sign-in helpers in isolation. The static checks run over tables of inputs, one row
// per rule, while the browser and start-up tests each build a headless world. The browser fixture
// installs a scripted backend, fires page starts and errors by hand and runs a few frames so the
// waiting coroutine can resume. The start-up tests freeze the clock and store a record before
// initialisation reads it. The current web view backend is global state, so its fixture clears it
// again when a test ends.
TEST(WebViewBrowserRedirect, OnlyTheRedirectAddressItselfCounts) {
  struct Case {
    const char* url;
    bool redirect;
  };
  // Scheme and host must match whole, and the path may be empty or a single slash. A port, user
  // info, a longer host or a further path makes it a different address. The https row carries the
  // redirect only inside its own query, so a plain substring search would accept it.
  const Case cases[] = {
      {"quillmoor.demo://callback?code=abc&state=xyz", true},
      {"quillmoor.demo://callback/?code=abc&state=xyz", true},  // the provider's slash
      {"QUILLMOOR.DEMO://Callback?code=abc", true},             // scheme and host without case
      {"quillmoor.demo://callback", true},
      {"quillmoor.demo://callback.evil.example/?code=abc", false},
      {"quillmoor.demo://callbackevil?code=abc", false},
      {"quillmoor.demo://callback:8080/?code=abc", false},
      {"quillmoor.demo://user@callback/?code=abc", false},
      {"quillmoor.demo://callback/more?code=abc", false},
      {"https://id.example/login?next=quillmoor.demo://callback?code=abc", false},
      {"quillmoor.demo:callback?code=abc", false},
      {"quillmoor.demox://callback?code=abc", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebViewBrowser::IsRedirect(c.url, "quillmoor.demo://callback"), c.redirect) << c.url;
  }
  // The question mark stays at the front of the result, and an address without a query gives empty
  // text, not an error.
  EXPECT_EQ(WebViewBrowser::QueryOf("quillmoor.demo://callback?code=abc&state=xyz"), "?code=abc&state=xyz");
  EXPECT_EQ(WebViewBrowser::QueryOf("quillmoor.demo://callback"), "");
}

class WebViewBrowserTest : public ::testing::Test {
 protected:
  // The scripted backend becomes current before the handler can open anything, so views come from
  // it and LastView() can reach them. The object starts inactive, the state the redirect test
  // expects to find again after closing.
  WebViewBrowserTest() {
    engine::WebViewBackend::SetCurrent(&backend);
    object = hw.world().CreateObject("WebViewHandler");
    handler = object->AddComponent<Game::WebViewHandler>();
    object->SetActive(false);
    runner = hw.world().CreateObject("Runner")->AddComponent<Runner>();
  }
  // The global pointer refers to a member of this fixture. This body runs before members are
  // destroyed, so no pointer to a dead backend is left for the next test.
  ~WebViewBrowserTest() override { engine::WebViewBackend::SetCurrent(nullptr); }

  // Stores the outcome of one browser call. An unset result means the call is still waiting, which
  // differs from a finished call whose Response is empty.
  struct Runner : engine::Component {
    std::optional<BrowserResult> result;
    // The address is taken by value because the coroutine frame must own it: the caller's
    // temporary string is gone once the call suspends. The browser is a raw pointer and has to
    // outlive the call.
    engine::Task<> Call(MobileBrowser* browser, std::string url) {
      engine::Task<BrowserResult> call = browser->InvokeAsync(BrowserOptions{std::move(url), {}});
      BrowserResult r = co_await call;
      result = std::move(r);
    }
  };

  // Declared before the world, so it is destroyed after the world and its components.
  engine::ScriptedWebViewBackend backend;
  engine::testing::HeadlessWorld hw;
  engine::SceneObject* object = nullptr;
  Game::WebViewHandler* handler = nullptr;
  Runner* runner = nullptr;
};

TEST_F(WebViewBrowserTest, RedirectClosesTheViewAndHandsBackItsQuery) {
  WebViewBrowser browser(handler, "quillmoor.demo://callback", "quillmoor.demo://callback");
  runner->StartTask(runner->Call(&browser, "https://id.example/auth?x=1"));
  // No frame has run yet, so the call must open the view before it first suspends.
  ASSERT_TRUE(handler->IsOpen());
  EXPECT_EQ(backend.LastView()->Url(), "https://id.example/auth?x=1");
  // Pages of the provider, one that only names the redirect, and a look-alike host.
  backend.LastView()->SimulatePageStarted("https://id.example/login?return=quillmoor.demo://callback?code=evil");
  backend.LastView()->SimulatePageStarted("quillmoor.demo://callback.evil.example/?code=evil&state=s");
  // The frames give the coroutine a chance to resume. Without them an unset result would prove
  // nothing about the two pages just started.
  hw.RunFrames(2);
  EXPECT_FALSE(runner->result.has_value());
  EXPECT_TRUE(handler->IsOpen());
  backend.LastView()->SimulatePageStarted("quillmoor.demo://callback?code=abc&state=xyz");
  hw.RunFrames(2);
  ASSERT_TRUE(runner->result.has_value());
  EXPECT_EQ(runner->result->Response, "?code=abc&state=xyz");
  EXPECT_EQ(runner->result->ResultType, BrowserResultType::Success);
  EXPECT_FALSE(handler->IsOpen());
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_EQ(handler->Url(), "");
}

TEST_F(WebViewBrowserTest, SecondLaunchDoesNotHandPagesOverTwiceAndPageErrorsKeepWaiting) {
  // The two redirects differ here. Ending on the second one completes the call without a response,
  // whereas the first hands back its query.
  WebViewBrowser browser(handler, "quillmoor.demo://callback", "quillmoor.demo://logout");
  runner->StartTask(runner->Call(&browser, "https://id.example/a"));
  browser.Dismiss();
  runner->StartTask(runner->Call(&browser, "https://id.example/b"));
  // The second launch must replace the page subscription of the dismissed one. A count of 2 would
  // deliver each page start twice.
  EXPECT_EQ(handler->OnPageLoad.Count(), 1u);
  backend.LastView()->SimulatePageError("https://id.example/b", 7, "no route");
  hw.RunFrames(2);
  // A page error does not end the wait. The unset result also shows that the dismissed first call
  // has delivered nothing.
  EXPECT_FALSE(runner->result.has_value());
  backend.LastView()->SimulatePageStarted("quillmoor.demo://logout?state=s");
  hw.RunFrames(2);
  ASSERT_TRUE(runner->result.has_value());
  EXPECT_FALSE(runner->result->Response.has_value());  // the sign-out redirect gives none
}

TEST(CertificateHandler, DecidesByThePolicyErrorsAndTheChain) {
  const int none = int(SslPolicyErrors::None), chain = int(SslPolicyErrors::RemoteCertificateChainErrors);
  const int name = int(SslPolicyErrors::RemoteCertificateNameMismatch);
  const int missing = int(SslPolicyErrors::RemoteCertificateNotAvailable);
  const X509ChainStatus revocation{true, 3, "unable to get certificate CRL"};
  const X509ChainStatus untrusted{false, 20, "unable to get local issuer certificate"};
  struct Case {
    const char* what;
    int errors;
    std::vector<X509ChainStatus> chain;
    bool accepted;
  };
  // The errors are bit flags and may be combined. A chain error alone is forgiven when each status
  // in the chain only says that revocation is unknown. One other status refuses it, even after a
  // harmless first one, so the check cannot stop at the first entry. A name mismatch refuses
  // whatever the chain says.
  const Case cases[] = {
      {"clean", none, {}, true},
      {"name mismatch on a valid chain", name, {}, false},
      {"no certificate", missing, {}, false},
      {"only revocation unknown", chain, {revocation, revocation}, true},
      {"revocation unknown, then untrusted", chain, {revocation, untrusted}, false},
      {"untrusted", chain, {untrusted}, false},
      {"name mismatch and revocation unknown", name | chain, {revocation}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CertificateHandler::ValidateServerCertificate(nullptr, "CN=test", c.chain, c.errors), c.accepted)
        << c.what;
  }
}

TEST(AuthClientClaims, NameAndFirstPictureOfTheUser) {
  OAuthConfig config;
  AuthClient client(&config, nullptr);
  // With no user set, both getters give empty text.
  EXPECT_EQ(client.GetUserName(), "");
  EXPECT_EQ(client.GetPicturePath(), "");
  client.SetUser(std::vector<AuthClient::Claim>{{"sub", "demo"},
                                                {"picture", "https://a.test/1.png"},
                                                {"name", "Demo Player"},
                                                {"picture", "https://a.test/2.png"}});
  EXPECT_EQ(client.GetUserName(), "Demo Player");
  EXPECT_EQ(client.GetPicturePath(), "https://a.test/1.png");
  // A new user replaces the whole claim list, so the earlier name and picture must not linger.
  client.SetUser(std::vector<AuthClient::Claim>{{"sub", "demo"}});
  EXPECT_EQ(client.GetPicturePath(), "");
  EXPECT_EQ(client.GetUserName(), "");
}

TEST(AuthClientClaims, MissingConfigIsAnArgumentError) {
  try {
    AuthClient client(nullptr, nullptr);
    // Reached only if the constructor does not throw. Without it the test would pass silently in
    // that case.
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "config");
  }
}

class StartUpTest : public ::testing::Test {
 protected:
  // Storing a record seals its tokens under a key from the key store, so the file-backed store is
  // chosen before the first test runs.
  static void SetUpTestSuite() { signintest::UseFileKeyStore(); }
};

// The access token's remaining life at start-up against the 180 s margin.
TEST_F(StartUpTest, StoredTokenCountsOnlyWithMoreThan180sLeft) {
  struct Case {
    std::chrono::seconds left;
    LoginStatus status;
  };
  // 181 s clears the margin by one second, 179 s misses it by one, and -10 s has already expired.
  for (const Case c :
       {Case{181s, LoginStatus::LoggedIn}, Case{179s, LoginStatus::LoggedOut}, Case{-10s, LoginStatus::LoggedOut}}) {
    SCOPED_TRACE(c.left.count());
    // Passing false leaves initialisation to the test, so a record can be stored first.
    // NothingStoredIsSignedOut passes true and finds the event already raised.
    signintest::SignInWorld w(nullptr, false);
    const SignInTime now = engine::WallClock::Now();
    // Freezing the clock keeps the remaining life at exactly c.left between storing the record and
    // checking it.
    engine::WallClock::SetFake(now);
    CustomOAuthData record{"access", "identity", "refresh", now + c.left, now - 3600s, 1, "", ""};
    w.data->OnAccessDataChanged(record);
    // The name and picture arrive by this second call; the record above leaves them empty.
    w.data->OnLoginChanged(LoginData{"access", "Demo Player", "https://a.test/p.png", LoginStatus::LoggedIn});
    w.signIn->InitializeSignInBehaviour();
    ASSERT_EQ(w.initialized.size(), 1u);
    EXPECT_EQ(w.initialized[0].LoginStatus, c.status);
    EXPECT_EQ(w.signIn->_signInState.IsSignedIn, c.status == LoginStatus::LoggedIn);
    EXPECT_EQ(w.signIn->IsInitialized(), true);
    if (c.status == LoginStatus::LoggedIn) {
      EXPECT_EQ(w.initialized[0].UserName, "Demo Player");
      EXPECT_EQ(w.initialized[0].AccessToken, "access");
    } else {
      EXPECT_EQ(w.initialized[0].UserName, "");
      // Starting signed out hides the name but erases nothing.
      EXPECT_TRUE(engine::Prefs::HasKey(OAuthData::kAccessTokenKey)) << "stored data stays";
    }
    // Holds in all three cases: the refresh token is taken up even when the access token no longer
    // counts.
    EXPECT_EQ(w.signIn->_authClient->HeldRefreshToken(), "refresh");
    // Initialising twice raises nothing more.
    w.signIn->InitializeSignInBehaviour();
    EXPECT_EQ(w.initialized.size(), 1u);
  }
}

TEST_F(StartUpTest, NothingStoredIsSignedOut) {
  signintest::SignInWorld w(nullptr, true);
  ASSERT_EQ(w.initialized.size(), 1u);
  EXPECT_EQ(w.initialized[0].LoginStatus, LoginStatus::LoggedOut);
  // Comparing the whole list also rules out any further event during start-up.
  EXPECT_EQ(w.events, std::vector<std::string>{"OnInitialized(LoggedOut)"});
}

}  // namespace
