/*
 * Runs sign-in, sign-out and token refresh as coroutines over one OIDC client and one browser
 * bridge. Sign-in goes from discovery to the authorize request, the browser's reply, the code
 * check and the token exchange; a step runs only if the one before it succeeded, and the first
 * failure's text becomes the error. The held refresh and identity tokens link the operations:
 * sign-in, refresh and LoadLoginData write them, and refresh and sign-out send them. A sign-in or
 * LoadLoginData therefore has to come before the other two.
 */
#include "game/signin/auth_client.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/webview/web_view_backend.h"
#include "game/signin/certificate_handler.h"
#include "game/signin/loopback_browser.h"
#include "game/signin/oauth_config.h"

namespace {

using engine::auth::Claims;
using engine::auth::OidcResult;

// Every claim of a JSON object as (type, value) pairs; arrays give one per value.
void AppendClaims(const std::string& json, std::vector<AuthClient::Claim>& out) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object, so
  // bad JSON adds no claims and does not throw.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object()) return;
  auto add = [&out](const std::string& type, const nlohmann::json& v) {
    // dump() would put quotes around a string, so strings are taken raw. Other values become JSON
    // text: the number 5 gives "5", true gives "true".
    std::string value = v.is_string() ? v.get<std::string>() : v.dump();
    // The scan includes what earlier calls put into `out`, so a claim repeated with the same value
    // is kept once, while a second value for the same type is added.
    for (const auto& c : out)
      if (c.first == type && c.second == value) return;
    out.emplace_back(type, std::move(value));
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it->is_array()) {
      for (const auto& v : *it) add(it.key(), v);
    } else {
      add(it.key(), *it);
    }
  }
}

}  // namespace

AuthClient::AuthClient(const OAuthConfig* config, Game::WebViewHandler* webViewHandler) {
  if (!config) throw std::invalid_argument("config");
  if (config->UseSystemBrowser) {
    browser_ = std::make_unique<LoopbackBrowser>();
  } else {
    browser_ = std::make_unique<WebViewBrowser>(webViewHandler, config->RedirectUri, config->PostLogoutRedirectUri);
  }
  // The check is process-wide and has to be in place before this client's first request.
  CertificateHandler::Initialize();
  http_ = std::make_unique<engine::HttpClient>();
  // The provider is reached both by the HTTP client and by pages in the web view, so each is told
  // of the extra authority.
  if (!config->CaFile.empty()) {
    http_->SetCaFile(config->CaFile);
    engine::WebViewBackend::Current().SetExtraTrustedAuthority(config->CaFile);
  }
  engine::auth::OidcOptions options;
  options.authority = config->Authority;
  options.clientId = config->ClientId;
  options.scope = config->Scope;
  options.redirectUri = config->RedirectUri;
  options.postLogoutRedirectUri = config->PostLogoutRedirectUri;
  // Zero or a negative setting becomes one second. 1000LL makes the product 64-bit; 15 gives 15000
  // ms.
  options.requestTimeout = std::chrono::milliseconds(std::max(1, config->RequestTimeoutSeconds) * 1000LL);
  options.clockSkew = std::chrono::seconds(std::max(0, config->AllowedClockSkewSeconds));
  // Needs http_ to exist already. Members are destroyed in reverse order of declaration, so
  // _client goes before http_.
  _client = std::make_unique<engine::auth::OidcClient>(std::move(options), *http_);
}

AuthClient::~AuthClient() = default;

// `signedIn` and `error` carry the outcome out of the try block; whether `signedIn` is set, not
// whether `error` is empty, decides between success and failure.
engine::Task<LoginResultDto> AuthClient::LoginAsync() {
  std::string error;
  std::optional<engine::auth::SignInResult> signedIn;
  SignInTime obtained{};
  try {
    // The task gets a name before it is awaited, as at the other awaits here, because GCC 12
    // mishandles owning temporaries inside co_await.
    engine::Task<OidcResult<engine::auth::ProviderMetadata>> discover = _client->Discover();
    OidcResult<engine::auth::ProviderMetadata> metadata = co_await discover;
    if (!metadata.Ok()) {
      error = metadata.error;
    } else {
      // RedirectFor has to run before the request is built: the loopback bridge opens its listener
      // there, and the port it gets is part of the redirect address sent to the provider.
      OidcResult<engine::auth::AuthorizeRequest> request =
          _client->PrepareAuthorize(*metadata.value, browser_->RedirectFor(_client->Options().redirectUri));
      if (!request.Ok()) {
        error = request.error;
      } else {
        engine::Task<BrowserResult> browse =
            browser_->InvokeAsync(BrowserOptions{request.value->url, _client->Options().redirectUri});
        BrowserResult reply = co_await browse;
        OidcResult<std::string> code =
            engine::auth::OidcClient::CodeFromReply(*metadata.value, *request.value, reply.Response.value_or(""));
        if (!code.Ok()) {
          error = code.error;
        } else {
          engine::Task<OidcResult<engine::auth::SignInResult>> complete =
              _client->CompleteSignIn(*metadata.value, *request.value, std::move(*code.value));
          OidcResult<engine::auth::SignInResult> result = co_await complete;
          obtained = engine::WallClock::Now();
          if (result.Ok())
            signedIn = std::move(result.value);
          else
            error = result.error;
        }
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    engine::LogError(std::string("AuthClient::Exception during sign-in: ") + e.what());
  }

  // Reached after success, failure and exception alike, since a step that fails may leave the page
  // or the listener open.
  engine::LogInfo("AuthClient::Dismissing sign-in browser.");
  if (browser_) browser_->Dismiss();

  if (!signedIn) {
    ClearLoginResult();
    engine::LogWarning("AuthClient::Error authenticating: " + error);
    co_return LoginResultDto{false, std::nullopt, error};
  }
  // ID token claims go in first, and the getters below return the first match, so a name in the ID
  // token wins over a different one in the user info.
  std::vector<Claim> user;
  AppendClaims(signedIn->idClaims.json, user);
  AppendClaims(signedIn->userInfo.json, user);
  _user = std::move(user);
  _refreshToken = signedIn->tokens.refreshToken;
  _identityToken = signedIn->tokens.idToken;

  LoginResult result;
  result.AccessToken = signedIn->tokens.accessToken;
  result.IdentityToken = signedIn->tokens.idToken;
  result.RefreshToken = signedIn->tokens.refreshToken;
  // The lifetime counts from the moment the token exchange returned: 3600 seconds obtained at
  // 12:00 expire at 13:00.
  result.AccessTokenExpiration = obtained + std::chrono::seconds(signedIn->tokens.expiresIn);
  result.AuthenticationTime = obtained;
  engine::LogInfo("AuthClient::Signed in.");
  co_return LoginResultDto{true, std::move(result), {}};
}

// Leaves the held tokens in place whatever the outcome; dropping them takes a call to
// ClearLoginResult.
engine::Task<LogoutResultDto> AuthClient::LogoutAsync() {
  LogoutResultDto dto;
  try {
    engine::Task<OidcResult<engine::auth::ProviderMetadata>> discover = _client->Discover();
    OidcResult<engine::auth::ProviderMetadata> metadata = co_await discover;
    std::string error = metadata.error;
    if (metadata.Ok()) {
      // Fresh for each sign-out and compared with the reply below, so that an answer to another
      // request does not count as success.
      const std::string state = engine::auth::OidcClient::RandomToken(24);
      OidcResult<std::string> url = _client->EndSessionUrl(
          *metadata.value, _identityToken, state, browser_->RedirectFor(_client->Options().postLogoutRedirectUri));
      if (!url.Ok()) {
        error = url.error;
      } else {
        engine::Task<BrowserResult> browse =
            browser_->InvokeAsync(BrowserOptions{*url.value, _client->Options().postLogoutRedirectUri});
        BrowserResult reply = co_await browse;
        const std::string text = reply.Response.value_or("");
        if (text.empty()) {
          error.clear();  // no reply: given up or closed, no error text
          dto.Successful = false;
        } else {
          std::string gotState, gotError, description;
          bool stateSeen = false;
          for (auto& [name, value] : engine::auth::OidcClient::ParseQuery(text)) {
            if (name == "state") gotState = value, stateSeen = true;
            if (name == "error") gotError = value;
            if (name == "error_description") description = value;
          }
          // The provider's error is looked at before the state, so its text gets through even if
          // the state is missing. "access_denied" with the description "Denied by user" becomes
          // "access_denied: Denied by user".
          if (!gotError.empty())
            error = gotError + (description.empty() ? "" : ": " + description);
          else if (!stateSeen || gotState != state)
            error = "sign-out: the reply's state does not match the request";
          else
            dto.Successful = true;
        }
      }
    }
    dto.ErrorMessage = dto.Successful ? std::string() : error;
  } catch (const std::exception& e) {
    dto = LogoutResultDto{false, e.what()};
  }
  if (dto.Successful)
    engine::LogInfo("AuthClient::Signed out successfully.");
  else
    engine::LogWarning("AuthClient::Failed to sign out: " + dto.ErrorMessage);
  engine::LogInfo("AuthClient::Dismissing sign-out browser.");
  if (browser_) browser_->Dismiss();
  co_return dto;
}

// A refused refresh and an exception end alike: the held tokens are cleared and none is returned,
// so the next refresh needs a new sign-in or LoadLoginData first.
engine::Task<std::optional<RefreshTokenResult>> AuthClient::GetNewAccessToken() {
  std::optional<RefreshTokenResult> out;
  try {
    engine::Task<OidcResult<engine::auth::TokenResponse>> refresh = _client->Refresh(_refreshToken, _identityToken);
    OidcResult<engine::auth::TokenResponse> r = co_await refresh;
    if (!r.Ok()) {
      engine::LogWarning("ERROR during get refresh token. " + r.error);
      ClearLoginResult();
      co_return std::nullopt;
    }
    engine::LogInfo("GetNewAccessToken:: ExpiresIn: " + std::to_string(r.value->expiresIn));
    // Both tokens are replaced from the reply, because a provider that rotates refresh tokens
    // stops accepting the one just used.
    _identityToken = r.value->idToken;
    _refreshToken = r.value->refreshToken;
    out = RefreshTokenResult{r.value->accessToken, r.value->idToken, r.value->refreshToken, r.value->expiresIn};
  } catch (const std::exception& e) {
    engine::LogError(std::string("AuthClient::Exception during get token refresh: ") + e.what());
    ClearLoginResult();
    out.reset();
  }
  co_return out;
}

// Lets GetNewAccessToken run without a sign-in in this session. It does not fill _user, and
// neither does a refresh, so the name and picture stay as they were.
void AuthClient::LoadLoginData(const CustomOAuthData& data) {
  _refreshToken = data.RefreshToken;
  _identityToken = data.IdentityToken;
}

// Empty text means no user, no "name" claim or an empty one; callers cannot tell these apart.
std::string AuthClient::GetUserName() const {
  if (!_user) return {};
  for (const Claim& c : *_user)
    if (c.first == "name") return c.second;
  return {};
}

std::string AuthClient::GetPicturePath() const {
  if (!_user) return {};
  for (const Claim& c : *_user) {
    if (c.first == "picture") {
      engine::LogInfo("Type: " + c.first + ", Value: " + c.second);
      return c.second;
    }
  }
  return {};
}

// Only the tokens go; _user keeps its claims, so GetUserName and GetPicturePath answer as before.
void AuthClient::ClearLoginResult() {
  _refreshToken.clear();
  _identityToken.clear();
}
