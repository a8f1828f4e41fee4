// OAuthConfig: the sign-in client's settings, set by the scene.
//
// `Authority` comes from the game's settings: the --auth-authority flag, else the
// TESSEL_AUTH_AUTHORITY environment variable, else the built-in address of the
// local development provider (scripts/dev-provider). `CaFile` (--auth-ca-file,
// TESSEL_AUTH_CA_FILE) names extra certificate authorities to trust for the
// provider, as the development provider's generated one; verification itself is
// never turned off.
#pragma once

#include <string>

#include "engine/core/component.h"

class OAuthConfig : public engine::Component {
 public:
  static constexpr const char* kDefaultAuthority = "https://localhost:8443";

  std::string Authority = DefaultAuthority();
  std::string ClientId = "demo";
  std::string Scope = "openid profile email offline_access";
  std::string RedirectUri = "quillmoor.demo://callback";
  std::string PostLogoutRedirectUri = "quillmoor.demo://callback";
  int RefreshTokenValiditySeconds = 2505600;  // 29 days
  int RefreshSecondsBeforeTokenExpiry = 180;

  // Beyond the client's protocol settings: every request's time limit, how far
  // the provider's clock may be off, and the certificate authorities to trust.
  int RequestTimeoutSeconds = 15;
  int AllowedClockSkewSeconds = 120;
  std::string CaFile = DefaultCaFile();
  // The player's own browser with a loopback redirect instead of the web view
  // (off by default; --auth-system-browser, TESSEL_AUTH_SYSTEM_BROWSER=1).
  bool UseSystemBrowser = DefaultUseSystemBrowser();

  // The settings as the game was started with them (see above).
  [[nodiscard]] static std::string DefaultAuthority();
  [[nodiscard]] static std::string DefaultCaFile();
  // Set by the app from its flags; win over the environment.
  static void SetAuthoritySetting(std::string authority);
  static void SetCaFileSetting(std::string caFile);
  [[nodiscard]] static bool DefaultUseSystemBrowser();
  static void SetSystemBrowserSetting(bool on);
};
