// OidcClient: a native app's OpenID Connect client (authorization code flow with
// PKCE S256, state and nonce) over the engine's polled HTTP client, with identity
// tokens verified by cjose and every claim checked here.
//
// Sections: settings and results · the client.
//
// What it checks, whatever the provider sends:
//  - discovery: the document's issuer is the configured authority, every endpoint
//    is https (or the loopback http of a test), and the authorization, token and
//    key endpoints are there;
//  - the authorization reply: an "error" is reported; "state" must equal ours
//    (always, it is always set); a "code" must come back; an "iss" that is present
//    (or required by discovery) must equal the issuer;
//  - the identity token: compact JWS, "alg" RS256 or another asymmetric one that
//    discovery lists, never "none" or a MAC; the key picked by "kid" from the
//    provider's published keys (fetched again once for an unknown kid); signature;
//    "iss" equal to the issuer; "aud" holding the client id (and "azp" equal to it
//    when "aud" holds more); "exp" and "iat" within the allowed clock skew; "sub"
//    present; "nonce" equal to ours at sign-in, and at refresh equal to the
//    original one when present (a refreshed token may leave it out), with "sub"
//    unchanged; "at_hash" when present;
//  - user info: "sub" equal to the identity token's;
//  - every request: a time limit, TLS verification (extra CA file only adds
//    trust), an HTTP status check and a JSON body check.
// Nothing here writes a token, a code or a reply carrying them to the log.
//
// Lifetime: the client must outlive the tasks it returns; the HTTP client it is
// given must outlive it. Tasks poll that HTTP client while they wait, so no frame
// loop hook is needed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/task.h"
#include "engine/net/http_client.h"

namespace engine::auth {

// ---- Settings and results ------------------------------------------------------

struct OidcOptions {
  std::string authority;  // the issuer
  std::string clientId;
  std::string scope;
  std::string redirectUri;
  std::string postLogoutRedirectUri;
  std::chrono::milliseconds requestTimeout{15000};
  std::chrono::seconds clockSkew{120};
};

// Either a value or an error text (never both).
template <typename T>
struct OidcResult {
  std::optional<T> value;
  std::string error;
  [[nodiscard]] bool Ok() const { return value.has_value(); }
  static OidcResult Fail(std::string message) { return OidcResult{std::nullopt, std::move(message)}; }
  static OidcResult Of(T v) { return OidcResult{std::move(v), {}}; }
};

struct ProviderMetadata {
  std::string issuer;
  std::string authorizationEndpoint;
  std::string tokenEndpoint;
  std::string userinfoEndpoint;
  std::string endSessionEndpoint;
  std::string jwksUri;
  std::vector<std::string> signingAlgs;  // id_token_signing_alg_values_supported
  bool issParameterSupported = false;    // authorization_response_iss_parameter_supported
};

// One authorization request's secrets; kept only in memory for its duration.
struct AuthorizeRequest {
  std::string url;  // to open in the browser
  std::string state;
  std::string nonce;
  std::string codeVerifier;
  std::string redirectUri;  // where the reply goes (the configured one, or a loopback one)
};

struct TokenResponse {
  std::string accessToken;
  std::string idToken;
  std::string refreshToken;
  int expiresIn = 0;
};

// The claims of a verified identity token or of user info, as JSON text.
struct Claims {
  std::string json;
  [[nodiscard]] std::string String(std::string_view name) const;
  // Every value of a claim (an array's strings, or the one string).
  [[nodiscard]] std::vector<std::string> Strings(std::string_view name) const;
};

struct SignInResult {
  TokenResponse tokens;
  Claims idClaims;
  Claims userInfo;  // empty JSON object when the provider has no user info endpoint
};

// ---- The client ------------------------------------------------------------------

class OidcClient {
 public:
  OidcClient(OidcOptions options, HttpClient& http);
  ~OidcClient();
  OidcClient(const OidcClient&) = delete;
  OidcClient& operator=(const OidcClient&) = delete;

  [[nodiscard]] const OidcOptions& Options() const { return options_; }

  // Reads ".well-known/openid-configuration" once; later calls give the kept one.
  Task<OidcResult<ProviderMetadata>> Discover();

  // A fresh request (new state, nonce and PKCE verifier) for `metadata`.
  // `redirectUri` empty: the configured one.
  [[nodiscard]] OidcResult<AuthorizeRequest> PrepareAuthorize(const ProviderMetadata& metadata,
                                                              std::string redirectUri = {}) const;

  // The code from the reply's query text ("?code=...&state=..." or without "?").
  [[nodiscard]] static OidcResult<std::string> CodeFromReply(const ProviderMetadata& metadata,
                                                             const AuthorizeRequest& request, std::string_view reply);

  // Redeems the code, verifies the identity token (nonce required) and loads user info.
  Task<OidcResult<SignInResult>> CompleteSignIn(ProviderMetadata metadata, AuthorizeRequest request, std::string code);

  // Redeems a refresh token. `previousIdToken` (may be empty) is the identity
  // token held so far: a new one must have its issuer, subject and audience.
  Task<OidcResult<TokenResponse>> Refresh(std::string refreshToken, std::string previousIdToken);

  // The end-session address with the hint, the post-logout address and `state`;
  // an error when the provider offers no end session.
  [[nodiscard]] OidcResult<std::string> EndSessionUrl(const ProviderMetadata& metadata, std::string_view idTokenHint,
                                                      std::string_view state,
                                                      std::string_view postLogoutRedirectUri = {}) const;

  // Verifies an identity token: signature and every claim above. `nonce` empty
  // means none is required, but one that is present must equal `originalNonce`
  // when that is given.
  Task<OidcResult<Claims>> VerifyIdToken(ProviderMetadata metadata, std::string idToken, std::string nonce,
                                         std::string accessToken, bool nonceRequired, std::string originalNonce);

  // Parses a form-encoded query ("a=1&b=2", with or without "?").
  [[nodiscard]] static std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);
  [[nodiscard]] static std::string RandomToken(std::size_t bytes);
  [[nodiscard]] static std::string CodeChallenge(std::string_view verifier);
  // The claims of a compact JWS without checking it (for a token verified before).
  [[nodiscard]] static std::optional<Claims> UnverifiedClaims(std::string_view jws);

 private:
  Task<OidcResult<std::string>> FetchJson(HttpRequest request, std::string what);
  Task<OidcResult<TokenResponse>> TokenRequest(std::string body, bool idTokenRequired, std::string what);
  Task<OidcResult<std::string>> KeySet(bool refresh);
  [[nodiscard]] HttpRequest Request(HttpMethod method, std::string url) const;

  OidcOptions options_;
  HttpClient& http_;
  std::optional<ProviderMetadata> metadata_;
  std::optional<std::string> jwks_;  // the provider's published keys, as JSON text
};

}  // namespace engine::auth
