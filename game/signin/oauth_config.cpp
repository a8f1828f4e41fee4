/*
 * Chooses start-up settings from what the app set or from the environment. OAuthConfig reads them
 * in its member initialisers, so the setters have to run before one is constructed.
 */
#include "game/signin/oauth_config.h"

#include <cstdlib>

namespace {
std::string g_authority;
std::string g_caFile;
bool g_systemBrowser = false;

// An unset variable and an empty one look the same to callers; a null pointer must not reach
// std::string.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
}  // namespace

std::string OAuthConfig::DefaultAuthority() {
  if (!g_authority.empty()) return g_authority;
  std::string env = FromEnvironment("TESSEL_AUTH_AUTHORITY");
  return env.empty() ? std::string(kDefaultAuthority) : env;
}

std::string OAuthConfig::DefaultCaFile() {
  if (!g_caFile.empty()) return g_caFile;
  return FromEnvironment("TESSEL_AUTH_CA_FILE");
}

void OAuthConfig::SetAuthoritySetting(std::string authority) { g_authority = std::move(authority); }
void OAuthConfig::SetCaFileSetting(std::string caFile) { g_caFile = std::move(caFile); }

bool OAuthConfig::DefaultUseSystemBrowser() {
  // Either source is enough, and the variable must be exactly "1".
  return g_systemBrowser || FromEnvironment("TESSEL_AUTH_SYSTEM_BROWSER") == "1";
}

void OAuthConfig::SetSystemBrowserSetting(bool on) { g_systemBrowser = on; }
