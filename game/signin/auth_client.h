// AuthClient: the game's sign-in client. It builds the OpenID Connect client from
// OAuthConfig, drives the browser bridge, and turns results into the records of
// sign_in_types.h. Its three operations never throw: every failure comes back as
// a result (login, logout) or none (refresh), with a log line that never holds a
// token, a code or a reply.
//
// Lifetime: owned by SignInBehavior. Its tasks must be awaited by a component that
// lives no longer than the client; it polls its own HTTP client while they wait.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/task.h"
#include "engine/net/http_client.h"
#include "engine/platform/auth/oidc_client.h"
#include "game/signin/mobile_browser.h"
#include "game/signin/sign_in_types.h"

class OAuthConfig;
namespace Game {
class WebViewHandler;
}

class AuthClient {
 public:
  // A claim of the signed-in user: type and value, in the order the provider gave.
  using Claim = std::pair<std::string, std::string>;

  AuthClient(const OAuthConfig* config, Game::WebViewHandler* webViewHandler);
  ~AuthClient();
  AuthClient(const AuthClient&) = delete;
  AuthClient& operator=(const AuthClient&) = delete;

  engine::Task<LoginResultDto> LoginAsync();
  engine::Task<LogoutResultDto> LogoutAsync();
  engine::Task<std::optional<RefreshTokenResult>> GetNewAccessToken();

  void LoadLoginData(const CustomOAuthData& data);
  [[nodiscard]] std::string GetUserName() const;
  [[nodiscard]] std::string GetPicturePath() const;
  void ClearLoginResult();

  [[nodiscard]] MobileBrowser* Browser() const { return browser_.get(); }
  // Replaces the bridge (tests drive the provider's pages without a web view).
  void SetBrowser(std::unique_ptr<MobileBrowser> browser) { browser_ = std::move(browser); }
  [[nodiscard]] engine::HttpClient& Http() { return *http_; }

  // The held state, for tests and diagnostics.
  [[nodiscard]] const std::string& HeldRefreshToken() const { return _refreshToken; }
  [[nodiscard]] const std::string& HeldIdentityToken() const { return _identityToken; }
  [[nodiscard]] const std::optional<std::vector<Claim>>& User() const { return _user; }
  void SetUser(std::optional<std::vector<Claim>> user) { _user = std::move(user); }

 private:
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<engine::auth::OidcClient> _client;
  std::unique_ptr<MobileBrowser> browser_;
  std::optional<std::vector<Claim>> _user;
  std::string _refreshToken;
  std::string _identityToken;
};
