// Sign-in, refresh and sign-out against the real provider on loopback HTTPS, and
// the cases a native OpenID Connect client must refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "tests/game/signin/sign_in_fixture.h"

namespace {

using namespace std::chrono_literals;
using signintest::DevProvider;
using signintest::SignInWorld;

// The provider is shared by the suite and keeps its mode between tests. Resetting it before each
// test, not after, also covers a test that stopped early at a failed ASSERT.
class ProviderTest : public signintest::ProviderSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(provider->Running()) << provider->StartError();
    provider->Reset();
  }

  // Signs in and checks it worked.
  static void SignIn(SignInWorld& w) {
    // Needs a world with an installed browser. On return the button is usable again, so the next
    // click is a sign-out.
    ASSERT_TRUE(w.Click(OAuthStatus::SignInSuccessful)) << w.Logs() << w.browser->lastPage;
  }

  // Covers the three tokens only; the user name has its own key and is checked apart from this.
  static bool NothingStored() {
    return !engine::Prefs::HasKey(OAuthData::kAccessTokenKey) && !engine::Prefs::HasKey(OAuthData::kRefreshTokenKey) &&
           !engine::Prefs::HasKey(OAuthData::kIdentityTokenKey);
  }
};

// Returns the value still percent-encoded, and an empty string both for a missing and for an empty
// parameter. The leading [?&] and the "=" pin the whole name: "code" does not match
// "code_challenge=". The name goes into the pattern as it is, so it must hold no regex characters.
std::string QueryValue(const std::string& query, const std::string& name) {
  const std::regex re("[?&]" + name + "=([^&]*)");
  std::smatch m;
  return std::regex_search(query, m, re) ? m[1].str() : std::string();
}

TEST_F(ProviderTest, WholeSignInRaisesItsEventsInOrderAndStoresTheTokensSealed) {
  SignInWorld w(provider);
  SignIn(w);
  // The record is stored before the login is announced, and the button comes back last, after the
  // final status.
  EXPECT_EQ(w.events, (std::vector<std::string>{
                          "OnInitialized(LoggedOut)",
                          "OnLoginButtonVisibilityChanged(false)",
                          "OnLoginStatusUpdate(SignInStarted)",
                          "OnAccessDataChanged(data)",
                          "OnLoginChanged(LoggedIn)",
                          "OnLoginStatusUpdate(SignInSuccessful)",
                          "OnLoginButtonVisibilityChanged(true)",
                      }));
  ASSERT_EQ(w.logins.size(), 1u);
  EXPECT_EQ(w.logins[0].UserName, "Demo Player");
  EXPECT_EQ(w.logins[0].UserImage, provider->Issuer() + "/picture.png");
  EXPECT_TRUE(w.signIn->_signInState.IsSignedIn);

  // The authorization request: PKCE S256, state and nonce, the exact redirect.
  const std::string& start = w.browser->launched.at(0);
  EXPECT_EQ(QueryValue(start, "code_challenge_method"), "S256");
  // A SHA-256 digest is 32 bytes, 256 bits; at 6 bits per base64url character without padding that
  // makes 43 characters.
  EXPECT_EQ(QueryValue(start, "code_challenge").size(), 43u);
  EXPECT_GE(QueryValue(start, "state").size(), 43u);
  EXPECT_GE(QueryValue(start, "nonce").size(), 43u);
  EXPECT_EQ(QueryValue(start, "redirect_uri"), "quillmoor.demo%3A%2F%2Fcallback");
  EXPECT_EQ(QueryValue(start, "prompt"), "consent");  // offline access asks for consent

  const CustomOAuthData record = *w.stored.at(0);
  // Reads the record back through the store, to show that what was sealed opens to the same values
  // the event carried.
  const CustomOAuthData back = w.data->GetData();
  EXPECT_EQ(back.AccessToken, record.AccessToken);
  EXPECT_EQ(back.RefreshToken, record.RefreshToken);
  EXPECT_EQ(back.IdentityToken, record.IdentityToken);
  EXPECT_EQ(back.UserName, "Demo Player");
  EXPECT_EQ(back.UserIsLoggedIn, 1);
  const auto lifetime = *record.AccessTokenExpiration - *record.AuthenticationTime;
  // Rounded because the two times may differ by a fraction of a second from the whole lifetime:
  // 3599.8 s still counts as the 3600 s that Reset set.
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(lifetime), 3600s);

  // Neither the tokens nor the code reach the log or the preference file.
  engine::PreferenceStore::FlushInstance();
  // Read after the flush: values still waiting to be written would make the searches below pass
  // without proving anything.
  const std::string file = signintest::PrefsFileBytes(w.world.dataDir());
  const std::string code = QueryValue(*w.browser->lastReply, "code");
  // An empty text would make the checks meaningless: LogsFree accepts it, and find reports it at
  // position 0 of any file. The same holds for each secret in the loop.
  ASSERT_FALSE(code.empty());
  for (const std::string& secret : {record.AccessToken, record.RefreshToken, record.IdentityToken, code}) {
    ASSERT_FALSE(secret.empty());
    EXPECT_TRUE(w.LogsFree(secret)) << w.Logs();
    EXPECT_EQ(file.find(secret), std::string::npos);
  }
  const std::string logs = w.Logs();
  // Compares where each text first appears. If the left one is missing, find gives npos, the
  // largest value, and the check fails.
  EXPECT_LT(logs.find("Triggered OnSignInClickedAsync"), logs.find("Triggered SignIn"));
  EXPECT_LT(logs.find("AuthClient::Dismissing sign-in browser."), logs.find("AuthClient::Signed in."));
  EXPECT_NE(logs.find("Type: picture, Value: " + provider->Issuer() + "/picture.png"), std::string::npos);
}

TEST_F(ProviderTest, SignOutGoesThroughEndSessionAndErasesTheRecord) {
  SignInWorld w(provider);
  SignIn(w);
  // Copied from the sign-in's record, which stays at index 0; the sign-out appends an empty entry
  // behind it.
  const std::string idToken = w.stored.at(0)->IdentityToken;
  w.events.clear();
  ASSERT_TRUE(w.Click(OAuthStatus::SignOutSuccessful)) << w.Logs() << w.browser->lastPage;
  // On sign-out the record is erased after the final status, whereas sign-in stores it before.
  EXPECT_EQ(w.events, (std::vector<std::string>{
                          "OnLoginButtonVisibilityChanged(false)",
                          "OnLoginStatusUpdate(SignOutStarted)",
                          "OnLoginChanged(LoggedOut)",
                          "OnLoginStatusUpdate(SignOutSuccessful)",
                          "OnAccessDataChanged(none)",
                          "OnLoginButtonVisibilityChanged(true)",
                      }));
  const std::string& end = w.browser->launched.back();
  EXPECT_NE(end.find("/session/end?"), std::string::npos);
  // The token can be searched for unencoded, since a JWT consists of base64url characters and
  // dots, which need no escaping in a query.
  EXPECT_NE(end.find("id_token_hint=" + idToken), std::string::npos);
  EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
  EXPECT_TRUE(NothingStored());
  EXPECT_FALSE(engine::Prefs::HasKey(OAuthData::kUserNameKey));
  const std::string logs = w.Logs();
  EXPECT_LT(logs.find("AuthClient::Signed out successfully."), logs.find("AuthClient::Dismissing sign-out browser."));
}

// Each answer of the token endpoint that a client must refuse: nothing is stored.
TEST_F(ProviderTest, BadTokenAnswersAreRefusedWithAClearStatus) {
  struct Case {
    const char* mode;
    const char* error;
  };
  const Case cases[] = {
      {R"({"token":"wrong-iss"})", "identity token: issued by another issuer"},
      {R"({"token":"wrong-aud"})", "identity token: issued for another client"},
      {R"({"token":"wrong-nonce"})", "identity token: the nonce does not match"},
      {R"({"token":"foreign-key"})", "identity token: the signature does not verify"},
      {R"({"token":"alg-none"})", "identity token: signature algorithm 'none' is not accepted"},
      {R"({"token":"error500"})", "token: the provider answered HTTP 500"},
      {R"({"token":"garbage"})", "token: the provider's answer is not a JSON object"},
  };
  // One world serves all cases, so each click also shows that the refusal before it left the
  // player signed out and the button working. Each mode overwrites the same "token" setting, so no
  // reset is needed in between.
  SignInWorld w(provider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(provider->SetMode(c.mode));
    w.errors.clear();
    ASSERT_TRUE(w.Click(OAuthStatus::SignInError)) << w.Logs();
    // Exactly one error per attempt; the list was cleared before the click.
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], c.error);
    EXPECT_EQ(w.statuses.back(), OAuthStatus::SignInError);
    EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
    EXPECT_TRUE(NothingStored());
    // The client holds a refresh token of its own besides the stored one, so an empty store alone
    // does not show that the refused tokens are gone.
    EXPECT_TRUE(w.signIn->_authClient->HeldRefreshToken().empty());
    w.statuses.clear();
  }
}

// Replies that are not what the provider sent for this request.
TEST_F(ProviderTest, TamperedRepliesAreRefused) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> tamper;
    const char* error;
  };
  // Each case alters one thing in a genuine reply, so the refusal can be traced to it. The
  // patterns also take one neighbouring "&" when they remove a parameter: "?code=x&state=y"
  // becomes "?state=y" without the code and "?code=x" without the state. A missing state and a
  // wrong one give the same error.
  const Case cases[] = {
      {"wrong state", [](std::string r) { return std::regex_replace(r, std::regex("state=[^&]*"), "state=forged"); },
       "authorization: the reply's state does not match the request"},
      {"no state", [](std::string r) { return std::regex_replace(r, std::regex("&?state=[^&]*"), ""); },
       "authorization: the reply's state does not match the request"},
      {"no code", [](std::string r) { return std::regex_replace(r, std::regex("code=[^&]*&?"), ""); },
       "authorization: the reply carries no code"},
      {"another issuer",
       [](std::string r) { return std::regex_replace(r, std::regex("iss=[^&]*"), "iss=https%3A%2F%2Fevil.test"); },
       "authorization: the reply comes from another issuer"},
      {"a replayed code", [](std::string r) { return r + "&code=second"; }, "authorization: the reply repeats 'code'"},
  };
  SignInWorld w(provider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the previous case's change, so the changes do not add up.
    w.browser->tamper = c.tamper;
    w.errors.clear();
    ASSERT_TRUE(w.Click(OAuthStatus::SignInError)) << w.Logs();
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], c.error);
    EXPECT_TRUE(NothingStored());
  }
}

TEST_F(ProviderTest, ProvidersErrorReplyIsReportedWithItsText) {
  SignInWorld w(provider);
  w.browser->tamper = [](std::string r) {
    // Only the code is swapped for an error; the state stays as the provider sent it, so the reply
    // still belongs to this request. The two values come out joined as "error: description".
    return std::regex_replace(r, std::regex("code=[^&]*"), "error=access_denied&error_description=cancelled");
  };
  ASSERT_TRUE(w.Click(OAuthStatus::SignInError));
  EXPECT_EQ(w.errors.at(0), "access_denied: cancelled");
  EXPECT_EQ(w.events.back(), "OnLoginButtonVisibilityChanged(true)");
}

TEST_F(ProviderTest, ProviderDownIsAnErrorAndTheGameGoesOn) {
  SignInWorld w(provider);
  // Destroys the old client and the browser it owns, so `w.browser` must not be used until
  // InstallFormBrowser has run below.
  w.signIn->_authClient = nullptr;
  w.config->Authority = "https://127.0.0.1:" + std::to_string(1);  // nothing listens there
  w.signIn->_authClient = std::make_unique<AuthClient>(w.config, nullptr);
  w.InstallFormBrowser();
  ASSERT_TRUE(w.Click(OAuthStatus::SignInError));
  EXPECT_NE(w.errors.at(0).find("discovery: the provider cannot be reached"), std::string::npos) << w.errors.at(0);
  // Discovery comes before the page, so with no provider no browser is opened.
  EXPECT_TRUE(w.browser->launched.empty());
}

TEST_F(ProviderTest, CertificateForAnotherHostOrFromAnUntrustedAuthorityIsRefused) {
  DevProvider other(DevProvider::Options{"elsewhere.test", false});
  ASSERT_TRUE(other.Running()) << other.StartError();
  struct Case {
    std::string authority;
    std::string caFile;
  };
  // The first case trusts the right authority but the certificate names another host. The second
  // has a matching host but no CA file, so the test authority is unknown. Both must end in the
  // same error.
  const Case cases[] = {{other.Issuer(), other.CaFile()}, {provider->Issuer(), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authority + " ca=" + c.caFile);
    // Without a provider the constructor leaves the authority and CA file alone and installs no
    // browser. `w.browser` stays null, so the failure text below uses only the logs.
    SignInWorld w(nullptr);
    w.config->Authority = c.authority;
    w.config->CaFile = c.caFile;
    // The system's whole store is read here: slow under the sanitizers' full stacks.
    w.config->RequestTimeoutSeconds = 60;
    w.signIn->_authClient = std::make_unique<AuthClient>(w.config, nullptr);
    // The wait is longer than the 60 s request timeout, so the request's own outcome ends it.
    ASSERT_TRUE(w.Click(OAuthStatus::SignInError, 90));
    EXPECT_NE(w.errors.at(0).find("discovery: the provider's certificate was refused"), std::string::npos)
        << w.errors.at(0);
  }
}

TEST_F(ProviderTest, SlowTokenEndpointGivesUpWhileFramesGoOn) {
  SignInWorld w(provider);
  // The client is rebuilt after the timeout changes so that it is made with the new value; its
  // browser goes with the old one and is installed again.
  w.config->RequestTimeoutSeconds = 2;
  w.signIn->_authClient = std::make_unique<AuthClient>(w.config, nullptr);
  w.InstallFormBrowser();
  ASSERT_TRUE(provider->SetMode(R"({"tokenDelayMs":6000})"));
  const auto framesBefore = w.world.world().FrameCount();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(w.Click(OAuthStatus::SignInError, 10));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(w.errors.at(0), "token: the provider did not answer in time");
  // The request gives up after 2 s and the answer comes after 6 s. A limit of 5.5 s leaves room
  // for the other steps but cannot be met by waiting for the late answer.
  EXPECT_LT(took, 5.5);
  // The game kept drawing frames while it waited.
  EXPECT_GT(w.world.world().FrameCount() - framesBefore, 100);
}

TEST_F(ProviderTest, ShortLivedTokensAreRefreshedOneAtATimeWithRotation) {
  // Set before signing in, so the first access token is already short-lived.
  ASSERT_TRUE(provider->SetMode(R"({"accessTokenTtl":120})"));
  SignInWorld w(provider);
  SignIn(w);
  // 120 s is within the 180 s margin: refreshed at once, and again after each refresh.
  ASSERT_TRUE(w.RunUntil([&] { return w.Count(OAuthStatus::UpdateAccessTokenSuccessful) >= 3; })) << w.Logs();
  EXPECT_FALSE(w.Saw(OAuthStatus::UpdateAccessTokenFailed));
  EXPECT_TRUE(w.signIn->_signInState.IsSignedIn);
  // Every refresh got a new refresh token; a second refresh with a used one would
  // have been refused and signed the player out.
  std::vector<std::string> refreshTokens;
  for (const auto& s : w.stored) refreshTokens.push_back(s->RefreshToken);
  // Sorting puts equal tokens side by side, so std::unique returns the end only when none repeats.
  // The list includes the token from the sign-in itself.
  std::sort(refreshTokens.begin(), refreshTokens.end());
  EXPECT_EQ(std::unique(refreshTokens.begin(), refreshTokens.end()), refreshTokens.end());
  EXPECT_NE(w.Logs().find("GetNewAccessToken:: ExpiresIn: 120"), std::string::npos);
  for (const auto& s : w.stored) EXPECT_TRUE(w.LogsFree(s->RefreshToken) && w.LogsFree(s->AccessToken));
}

TEST_F(ProviderTest, UsedRefreshTokenIsRefusedAndSignsThePlayerOut) {
  SignInWorld w(provider);
  SignIn(w);
  // The lifetime is 3600 s here, far outside the 180 s margin, so no refresh has run and this is
  // still the sign-in's own token.
  const std::string first = w.stored.back()->RefreshToken;
  // Due for refresh: the stored expiry is moved to now.
  w.signIn->_signInState.ExpirationTime = engine::WallClock::Now();
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::UpdateAccessTokenSuccessful)) << w.Logs();
  EXPECT_NE(w.stored.back()->RefreshToken, first);

  // The old one again, as a thief holding a copy would send it.
  CustomOAuthData stolen;
  // Only the refresh token is old; the identity token is the current one, so the refusal can only
  // be about reuse.
  stolen.IdentityToken = w.stored.back()->IdentityToken;
  stolen.RefreshToken = first;
  w.signIn->_authClient->LoadLoginData(stolen);
  w.events.clear();
  w.signIn->_signInState.ExpirationTime = engine::WallClock::Now();
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::UpdateAccessTokenFailed)) << w.Logs();
  // A failed refresh erases the record first, then announces the logout, then the status. It
  // raises no OnErrorAccured; the reason goes to the log only.
  EXPECT_EQ(w.events, (std::vector<std::string>{"OnAccessDataChanged(none)", "OnLoginChanged(LoggedOut)",
                                                "OnLoginStatusUpdate(UpdateAccessTokenFailed)"}));
  EXPECT_NE(w.Logs().find("ERROR during get refresh token. refresh: the provider answered HTTP 400 (invalid_grant"),
            std::string::npos)
      << w.Logs();
  EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
  EXPECT_TRUE(NothingStored());
  EXPECT_TRUE(w.signIn->_authClient->HeldRefreshToken().empty());
}

TEST_F(ProviderTest, RefreshAnsweredWithGarbageSignsOut) {
  SignInWorld w(provider);
  SignIn(w);
  // Set after the sign-in, so that only the refresh meets the garbage answer.
  ASSERT_TRUE(provider->SetMode(R"({"token":"garbage"})"));
  // 100 s ahead is inside the 180 s margin: a refresh is due although the access token has not
  // expired. Its failure still signs the player out and erases everything.
  w.signIn->_signInState.ExpirationTime = engine::WallClock::Now() + 100s;
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::UpdateAccessTokenFailed));
  EXPECT_NE(w.Logs().find("ERROR during get refresh token. refresh: the provider's answer is not a JSON object"),
            std::string::npos);
  EXPECT_TRUE(NothingStored());
}

TEST_F(ProviderTest, RefreshTokenOlderThan29DaysSignsOutThroughTheProvider) {
  SignInWorld w(provider);
  SignIn(w);
  const SignInTime obtained = *w.signIn->_signInState.AuthenticationTime;
  // 29 days are 29 * 86400 = 2505600 s. One second less must not start a sign-out, exactly 29 days
  // must. The fake clock stands still, so the frames in between do not cross the limit by
  // themselves.
  engine::WallClock::SetFake(obtained + 2505599s);
  w.RunFrames(3);
  EXPECT_FALSE(w.Saw(OAuthStatus::SignOutStarted));
  engine::WallClock::SetFake(obtained + 2505600s);
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::SignOutSuccessful)) << w.Logs();
  EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
  EXPECT_TRUE(NothingStored());
}

TEST_F(ProviderTest, NoReplyWithin3sAfterResumeGivesUpAndALateReplyIsIgnored) {
  SignInWorld w(provider);
  w.browser->deliver = false;
  // A standing clock makes the elapsed time exact, whatever the frames take in real time.
  engine::WallClock::SetFake(engine::WallClock::Now());
  w.signIn->ClickSignInOrSignOut();
  // The page must be open before the pause, since the watch for a reply is about coming back from
  // the browser.
  ASSERT_TRUE(w.RunUntil([&] { return !w.browser->launched.empty(); }));
  w.world.world().NotifyPause(true);
  w.world.world().NotifyPause(false);
  ASSERT_TRUE(w.signIn->_signInState.WatchForReplyStartTime.has_value());
  // Exactly 3 s is not yet too long: the limit must be exceeded. The further second below gives
  // the 4.000 against 3.000 in the log.
  engine::WallClock::Advance(3s);
  w.RunFrames(5);
  EXPECT_FALSE(w.Saw(OAuthStatus::SignInCanceledByUser));
  w.events.clear();
  engine::WallClock::Advance(1s);
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::SignInCanceledByUser));
  // The status is not the last event: the button's second "true" follows it, and these frames let
  // it arrive before the lists are compared.
  w.RunFrames(2);
  EXPECT_EQ(w.events, (std::vector<std::string>{"OnLoginButtonVisibilityChanged(true)", "OnAccessDataChanged(none)",
                                                "OnLoginStatusUpdate(SignInCanceledByUser)",
                                                "OnLoginButtonVisibilityChanged(true)"}));
  EXPECT_NE(w.Logs().find("No auth reply received, assuming the user cancelled or was unable to complete the "
                          "sign-in.(tmp_time_diff: 4.000, timespan: 3.000)"),
            std::string::npos)
      << w.Logs();
  // The reply the provider sent, arriving late through the desktop's hand-over.
  ASSERT_TRUE(w.browser->lastReply.has_value());
  w.events.clear();
  // The reply is genuine and its state matches the request; it is ignored because the attempt it
  // belongs to has ended.
  w.signIn->OnAuthReply(w.browser->lastReply);
  w.RunFrames(5);
  EXPECT_TRUE(w.events.empty());
  EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
}

TEST_F(ProviderTest, ReplyHandedOverFromOutsideCompletesTheSignIn) {
  SignInWorld w(provider);
  w.browser->deliver = false;
  w.signIn->ClickSignInOrSignOut();
  // The browser keeps the reply back but still records it, so the test can hand it over itself.
  ASSERT_TRUE(w.RunUntil([&] { return w.browser->lastReply.has_value(); }));
  w.signIn->OnAuthReply(w.browser->lastReply);
  // Checked before another frame runs: the flag is set within the call, while the token exchange
  // finishes over later frames.
  EXPECT_TRUE(w.signIn->_signInState.ReplyReceived);
  ASSERT_TRUE(w.RunUntilStatus(OAuthStatus::SignInSuccessful)) << w.Logs();
}

TEST_F(ProviderTest, SecondClickWhileSigningInDoesNothing) {
  SignInWorld w(provider);
  // Holding the reply back keeps the first sign-in open while the second click comes.
  w.browser->deliver = false;
  w.signIn->ClickSignInOrSignOut();
  ASSERT_TRUE(w.RunUntil([&] { return !w.browser->launched.empty(); }));
  w.signIn->ClickSignInOrSignOut();
  w.RunFrames(3);
  EXPECT_EQ(w.Count(OAuthStatus::SignInStarted), 1);
  EXPECT_EQ(w.browser->launched.size(), 1u);
}

// A sign-out the provider refuses signs out here all the same; only an error text
// also erases the stored record.
TEST_F(ProviderTest, FailedSignOutSignsOutLocally) {
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> events;
    bool erased;
  };
  // Unlike a successful sign-out, none of these raises OnLoginChanged, though the player ends up
  // signed out. An empty reply ends in SignOutFailed without an error and leaves the record in
  // place; an error text or a forged state ends in SignOutError and erases it.
  const Case cases[] = {
      {"error text",
       "?error=server_error&error_description=try+later",
       {"OnLoginButtonVisibilityChanged(false)", "OnLoginStatusUpdate(SignOutStarted)", "OnErrorAccured",
        "OnLoginStatusUpdate(SignOutError)", "OnAccessDataChanged(none)", "OnLoginButtonVisibilityChanged(true)"},
       true},
      {"no reply",
       "",
       {"OnLoginButtonVisibilityChanged(false)", "OnLoginStatusUpdate(SignOutStarted)",
        "OnLoginStatusUpdate(SignOutFailed)", "OnLoginButtonVisibilityChanged(true)"},
       false},
      {"forged state",
       "?state=forged",
       {"OnLoginButtonVisibilityChanged(false)", "OnLoginStatusUpdate(SignOutStarted)", "OnErrorAccured",
        "OnLoginStatusUpdate(SignOutError)", "OnAccessDataChanged(none)", "OnLoginButtonVisibilityChanged(true)"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignInWorld w(provider);
    SignIn(w);
    const std::string reply = c.reply;
    // Set after the sign-in, so that only the sign-out's reply is replaced.
    w.browser->tamper = [reply](std::string) { return reply; };
    w.events.clear();
    ASSERT_TRUE(w.RunUntil([&] { return true; }));
    w.signIn->ClickSignInOrSignOut();
    // Waits for the last event rather than a status, because the final status differs by case. The
    // list was just cleared and starts with "false", so "true" marks the end.
    ASSERT_TRUE(
        w.RunUntil([&] { return !w.events.empty() && w.events.back() == "OnLoginButtonVisibilityChanged(true)"; }));
    EXPECT_EQ(w.events, c.events);
    EXPECT_FALSE(w.signIn->_signInState.IsSignedIn);
    EXPECT_EQ(NothingStored(), c.erased);
    if (c.erased && c.reply.find("error=") != std::string::npos) {
      // In a query "+" stands for a space, so "try+later" is reported as "try later". The forged
      // state is left out, as its text does not come from the reply.
      EXPECT_EQ(w.errors.at(0), "server_error: try later");
    }
  }
}

// The provider's clock and ours may differ a little, not a lot.
TEST_F(ProviderTest, ClockSkewWithinTheAllowanceIsAcceptedBeyondItRefused) {
  struct Case {
    std::chrono::seconds ourClockBehind;
    bool signedIn;
  };
  // With our clock behind, a fresh identity token seems to come from the future. 100 s must pass
  // and 300 s must not, so the allowance lies between them.
  for (const Case c : {Case{100s, true}, Case{300s, false}}) {
    SCOPED_TRACE(c.ourClockBehind.count());
    SignInWorld w(provider);
    engine::WallClock::SetFake(std::chrono::system_clock::now() - c.ourClockBehind);
    ASSERT_TRUE(w.Click(c.signedIn ? OAuthStatus::SignInSuccessful : OAuthStatus::SignInError)) << w.Logs();
    if (!c.signedIn) {
      EXPECT_EQ(w.errors.at(0), "identity token: issued in the future");
    }
    engine::WallClock::UseSystem();
  }
}

TEST_F(ProviderTest, DiscoveryNamingAnotherIssuerIsRefused) {
  SignInWorld w(provider);
  // The same server under another name: its document names the issuer it is.
  std::string other = provider->Issuer();
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  w.config->Authority = other;
  w.signIn->_authClient = std::make_unique<AuthClient>(w.config, nullptr);
  w.InstallFormBrowser();
  ASSERT_TRUE(w.Click(OAuthStatus::SignInError));
  EXPECT_EQ(w.errors.at(0), "discovery: the document names another issuer");
  // The refusal comes before any page is opened, so the player is not sent to a provider whose
  // name does not match.
  EXPECT_TRUE(w.browser->launched.empty());
}

}  // namespace
