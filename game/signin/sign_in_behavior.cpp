/*
 * Drives the player's session from the flags and times in _signInState. Initialisation loads the
 * stored record into the client and the state; after that, clicks start SignIn or SignOut, and
 * Update starts FrameRun, which handles reply timeouts and token expiry. While an operation is
 * suspended in the client, the reply, or nullopt on a timeout, is handed to the client's browser.
 * Results go out as events, and OAuthData saves the record from them. Frames go on during each
 * wait, so the flags that block a second operation are set before the co_await.
 */
#include "game/signin/sign_in_behavior.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/services/web_view_handler.h"
#include "game/signin/oauth_data.h"

namespace {
// Signed: negative when "to" lies before "from", so an expiry already past is below any positive
// margin.
double SecondsBetween(SignInTime from, SignInTime to) { return std::chrono::duration<double>(to - from).count(); }

LoginData SignedOutData() { return LoginData{{}, {}, {}, LoginStatus::LoggedOut}; }
}  // namespace

std::string SignInTimeText(const std::optional<SignInTime>& time) {
  if (!time) return "none";
  const std::time_t t = std::chrono::system_clock::to_time_t(*time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // A four-digit year gives 19 characters and a terminator, which fit the 32 bytes.
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Tries Config, then a component on this object, then a default built once. A found component is
// remembered in Config; the default is not, so a Config assigned later still takes over for later
// calls.
OAuthConfig& SignInBehavior::Settings() {
  if (OAuthConfig* c = Config.Get()) return *c;
  if (OAuthConfig* c = GetComponent<OAuthConfig>()) {
    Config = c;
    return *c;
  }
  if (!ownConfig_) ownConfig_ = std::make_unique<OAuthConfig>();
  return *ownConfig_;
}

void SignInBehavior::Start() {
  if (InitializeOnStart) InitializeSignInBehaviour();
}

// Runs once, from Start or from a SignIn that finds no client. The outcome goes out on
// OnInitialized, which OAuthData does not follow, so restoring a session does not write the record
// back.
void SignInBehavior::InitializeSignInBehaviour() {
  if (isInitialized_) return;
  try {
    if (!_authClient) _authClient = std::make_unique<AuthClient>(&Settings(), WebViewHandler.Get());
    OAuthData* store = OAuthData::Instance();
    const CustomOAuthData data = store ? store->GetData() : CustomOAuthData{};
    _authClient->LoadLoginData(data);
    _signInState.ExpirationTime = data.AccessTokenExpiration;
    _signInState.AuthenticationTime = data.AuthenticationTime;
    // A restored session counts only if its token is not empty and has not entered the refresh
    // margin. A record without an expiry time passes.
    if (data.AccessToken.empty() || IsAccessTokenExpired(engine::WallClock::Now())) {
      OnInitialized.Raise(SignedOutData());
    } else {
      _signInState.IsSignedIn = true;
      OnInitialized.Raise(LoginData{data.AccessToken, data.UserName, data.UserImage, LoginStatus::LoggedIn});
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: initialisation failed: ") + e.what());
  }
  isInitialized_ = true;
}

// True as soon as less than the configured margin is left, so that a refresh can start while the
// old token still works. With a margin of 60, 59 seconds left counts as expired and 60 does not.
bool SignInBehavior::IsAccessTokenExpired(SignInTime now) const {
  if (!_signInState.ExpirationTime) return false;
  // The cast is needed because Settings is not const: it may store a found component or build the
  // default.
  return SecondsBetween(now, *_signInState.ExpirationTime) <
         double(const_cast<SignInBehavior*>(this)->Settings().RefreshSecondsBeforeTokenExpiry);
}

// Measures the age since AuthenticationTime, which both a sign-in and a refresh renew. The limit
// itself counts as expired: with a validity of 3600, an age of 3600 seconds is too old.
bool SignInBehavior::IsRefreshTokenExpired(SignInTime now) const {
  if (!_signInState.AuthenticationTime) return false;
  return SecondsBetween(*_signInState.AuthenticationTime, now) >=
         double(const_cast<SignInBehavior*>(this)->Settings().RefreshTokenValiditySeconds);
}

// Clears what belongs to a single operation; IsSignedIn and the token times stay. The cancelled
// flag goes too, so SignIn and SignOut copy it first.
void SignInBehavior::ResetSignInStatusFlags() {
  _signInState.ReplyReceived = false;
  _signInState.SignInOrSignOutCancelled = false;
  _signInState.AuthOperationInProgress = false;
  _signInState.RefreshRunning = false;
  _signInState.WatchForReplyStartTime.reset();
}

void SignInBehavior::ClickSignInOrSignOut() { StartTask(ClickTask()); }

// Exceptions are caught here because ClickSignInOrSignOut only starts the task and does not await
// it.
engine::Task<> SignInBehavior::ClickTask() {
  try {
    co_await OnSignInClickedAsync();
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: ") + e.what());
  }
}

void SignInBehavior::OnSignOutClicked() { StartTask(SignOutTask()); }

// Goes straight to SignOut, without the choice by IsSignedIn or the button events of
// OnSignInClickedAsync.
engine::Task<> SignInBehavior::SignOutTask() {
  try {
    co_await SignOut();
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: ") + e.what());
  }
}

// One entry for both directions, chosen by IsSignedIn; FrameRun uses it too. SignIn and SignOut
// catch their own exceptions, so the button is shown again after a failure as well.
engine::Task<> SignInBehavior::OnSignInClickedAsync() {
  engine::LogInfo("Triggered OnSignInClickedAsync");
  OnLoginButtonVisibilityChanged.Raise(false);
  if (_signInState.IsSignedIn) {
    co_await SignOut();
  } else {
    co_await SignIn();
  }
  OnLoginButtonVisibilityChanged.Raise(true);
}

engine::Task<> SignInBehavior::SignIn() {
  if (_signInState.AuthOperationInProgress) co_return;
  try {
    // A click can come while InitializeOnStart is off and nothing has been set up; the client is
    // then made here.
    if (!_authClient) InitializeSignInBehaviour();
    if (!_authClient) throw std::runtime_error("no sign-in client");
    ResetSignInStatusFlags();
    // Set before LoginAsync: while it holds, a second SignIn or SignOut returns at once, and
    // OnApplicationPause knows that a reply is awaited.
    _signInState.AuthOperationInProgress = true;
    engine::LogInfo("Triggered SignIn");
    OnLoginStatusUpdate.Raise(OAuthStatus::SignInStarted);

    engine::Task<LoginResultDto> login = _authClient->LoginAsync();
    LoginResultDto result = co_await login;

    // FrameRun may have set this while the login was suspended; it must be read before the reset
    // below erases it.
    const bool cancelled = _signInState.SignInOrSignOutCancelled;
    ResetSignInStatusFlags();
    _signInState.IsSignedIn = result.Successful;
    if (result.Successful && result.Result) {
      const LoginResult& r = *result.Result;
      _signInState.ExpirationTime = r.AccessTokenExpiration;
      _signInState.AuthenticationTime = r.AuthenticationTime;
      engine::LogInfo("SignInBehavior: signed in, access token expires " + SignInTimeText(r.AccessTokenExpiration) +
                      ", obtained " + SignInTimeText(r.AuthenticationTime));
      CustomOAuthData data{r.AccessToken,
                           r.IdentityToken,
                           r.RefreshToken,
                           r.AccessTokenExpiration,
                           r.AuthenticationTime,
                           1,
                           _authClient->GetUserName(),
                           _authClient->GetPicturePath()};
      // Tokens first, then the name, the status last. OAuthData takes only tokens and times from
      // this event and gets the name and picture from OnLoginChanged.
      OnAccessDataChanged.Raise(data);
      OnLoginChanged.Raise(LoginData{r.AccessToken, data.UserName, data.UserImage, LoginStatus::LoggedIn});
      OnLoginStatusUpdate.Raise(OAuthStatus::SignInSuccessful);
    } else if (!result.ErrorMessage.empty()) {
      // An error text wins over the cancelled flag, which is looked at only when the client gave
      // no message. In both branches the nullopt makes OAuthData delete the stored record.
      OnErrorAccured.Raise(result.ErrorMessage);
      OnAccessDataChanged.Raise(std::nullopt);
      OnLoginStatusUpdate.Raise(OAuthStatus::SignInError);
    } else {
      OnAccessDataChanged.Raise(std::nullopt);
      OnLoginStatusUpdate.Raise(cancelled ? OAuthStatus::SignInCanceledByUser : OAuthStatus::SignInFailed);
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: sign-in failed: ") + e.what());
  }
}

engine::Task<> SignInBehavior::SignOut() {
  if (_signInState.AuthOperationInProgress) co_return;
  try {
    if (!_authClient) throw std::runtime_error("no sign-in client");
    ResetSignInStatusFlags();
    _signInState.AuthOperationInProgress = true;
    _signInState.IsSignedIn = true;
    OnLoginStatusUpdate.Raise(OAuthStatus::SignOutStarted);

    engine::Task<LogoutResultDto> logout = _authClient->LogoutAsync();
    LogoutResultDto result = co_await logout;

    const bool cancelled = _signInState.SignInOrSignOutCancelled;
    ResetSignInStatusFlags();
    // The session is cleared before any event below goes out, so a handler that reads _signInState
    // already finds it signed out.
    _signInState.ExpirationTime.reset();
    _signInState.AuthenticationTime.reset();
    _signInState.IsSignedIn = false;
    if (result.ErrorMessage.empty() && result.Successful) {
      OnLoginChanged.Raise(SignedOutData());
      OnLoginStatusUpdate.Raise(OAuthStatus::SignOutSuccessful);
      OnAccessDataChanged.Raise(std::nullopt);
    } else if (result.ErrorMessage.empty()) {
      OnLoginStatusUpdate.Raise(cancelled ? OAuthStatus::SignOutCanceledByUser : OAuthStatus::SignOutFailed);
    } else {
      OnErrorAccured.Raise(result.ErrorMessage);
      OnLoginStatusUpdate.Raise(OAuthStatus::SignOutError);
      OnAccessDataChanged.Raise(std::nullopt);
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: sign-out failed: ") + e.what());
  }
}

void SignInBehavior::OnAuthReply(const std::optional<std::string>& value) {
  // On a timeout FrameRun has already answered the browser with nullopt, so a late reply must not
  // be passed on as a second answer.
  if (_signInState.SignInOrSignOutCancelled) {
    engine::LogInfo("SignInBehavior: a reply came after the operation was given up; ignored");
    return;
  }
  // Stops the timeout; ReplyReceived then keeps a later resume from starting it again.
  _signInState.WatchForReplyStartTime.reset();
  _signInState.ReplyReceived = true;
  _signInState.AuthOperationInProgress = false;
  try {
    if (_authClient && _authClient->Browser()) _authClient->Browser()->OnAuthReply(value);
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: handing over the reply failed: ") + e.what());
  }
}

// Does not end the operation itself. It starts the reply timer and dismisses the browser, and
// FrameRun gives up if no reply follows.
void SignInBehavior::CancelAuthOperation() {
  _signInState.WatchForReplyStartTime = engine::WallClock::Now();
  if (_authClient && _authClient->Browser()) _authClient->Browser()->Dismiss();
}

void SignInBehavior::OnApplicationPause(bool paused) {
  if (paused) return;
  // The player may have come back without finishing, or the reply may still be on its way, so the
  // wait starts here and starts afresh at each such resume.
  if (_signInState.AuthOperationInProgress && !_signInState.ReplyReceived)
    _signInState.WatchForReplyStartTime = engine::WallClock::Now();
}

void SignInBehavior::Update() {
  // Most frames have nothing to do: no task is started for them.
  if (!_signInState.WatchForReplyStartTime && !_signInState.IsSignedIn) return;
  // While signed in, this starts a task every frame, even when an earlier one is still waiting for
  // a refresh; RefreshRunning keeps the later ones from asking again.
  StartTask(FrameRun());
}

engine::Task<> SignInBehavior::FrameRun() {
  try {
    if (!_signInState.WatchForReplyStartTime && !_signInState.IsSignedIn) co_return;
    const SignInTime now = engine::WallClock::Now();
    if (_signInState.WatchForReplyStartTime) {
      const double waited = SecondsBetween(*_signInState.WatchForReplyStartTime, now);
      // Strictly more than the limit: with a start at 10.0 s, 13.0 s still waits and 13.1 s gives
      // up.
      if (waited > MaxSecondsToWaitForAuthReply) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "No auth reply received, assuming the user cancelled or was unable to complete the "
                      "sign-in.(tmp_time_diff: %.3f, timespan: %.3f)",
                      waited, MaxSecondsToWaitForAuthReply);
        engine::LogInfo(line);
        _signInState.WatchForReplyStartTime.reset();
        // Must be set before the browser is answered, so that the resumed operation sees it was
        // cancelled. The nullopt goes directly to the browser because OnAuthReply of this class
        // drops replies once the flag is set.
        _signInState.SignInOrSignOutCancelled = true;
        _signInState.AuthOperationInProgress = false;
        if (_authClient && _authClient->Browser()) _authClient->Browser()->OnAuthReply(std::nullopt);
        OnLoginButtonVisibilityChanged.Raise(true);
      }
    }
    // Comes before the access token check, so no refresh is tried with an outdated refresh token.
    // When signed in, this leads to SignOut, which clears AuthenticationTime on completion, and
    // the check then stays false.
    if (!_signInState.AuthOperationInProgress && IsRefreshTokenExpired(now)) {
      co_await OnSignInClickedAsync();
      co_return;
    }
    if (!_signInState.RefreshRunning && IsAccessTokenExpired(now) && _authClient) {
      _signInState.RefreshRunning = true;
      engine::Task<std::optional<RefreshTokenResult>> refreshing = _authClient->GetNewAccessToken();
      std::optional<RefreshTokenResult> refresh = co_await refreshing;
      _signInState.RefreshRunning = false;
      _signInState.IsSignedIn = refresh.has_value();
      if (refresh) {
        // The clock is read again because "now" dates from before the wait. ExpiresIn counts
        // seconds from here: 3600 received at 12:00:05 gives an expiry of 13:00:05.
        _signInState.AuthenticationTime = engine::WallClock::Now();
        _signInState.ExpirationTime = *_signInState.AuthenticationTime + std::chrono::seconds(refresh->ExpiresIn);
        engine::LogInfo("SignInBehavior: tokens refreshed, access token expires " +
                        SignInTimeText(_signInState.ExpirationTime) + ", obtained " +
                        SignInTimeText(_signInState.AuthenticationTime));
        CustomOAuthData data{refresh->AccessToken,        refresh->IdentityToken,          refresh->RefreshToken,
                             _signInState.ExpirationTime, _signInState.AuthenticationTime, 1,
                             _authClient->GetUserName(),  _authClient->GetPicturePath()};
        OnAccessDataChanged.Raise(data);
        OnLoginChanged.Raise(LoginData{refresh->AccessToken, data.UserName, data.UserImage, LoginStatus::LoggedIn});
        OnLoginStatusUpdate.Raise(OAuthStatus::UpdateAccessTokenSuccessful);
      } else {
        // A failed refresh ends the session: IsSignedIn is already false, the stored record is
        // deleted, and listeners are told of the sign-out.
        OnAccessDataChanged.Raise(std::nullopt);
        OnLoginChanged.Raise(SignedOutData());
        OnLoginStatusUpdate.Raise(OAuthStatus::UpdateAccessTokenFailed);
      }
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("SignInBehavior: ") + e.what());
  }
}
