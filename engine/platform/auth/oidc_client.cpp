/*
 * Signs a user in with an OpenID Connect provider through the authorization code flow with PKCE,
 * renews tokens and builds the sign-out address. PrepareAuthorize makes the address to open,
 * CodeFromReply checks the redirect's query against that request, and CompleteSignIn trades the
 * code for tokens, verifies the identity token and loads user info. Network steps are coroutines
 * that go through FetchJson, which polls the HTTP client while it waits. Discover and KeySet keep
 * their answers in metadata_ and jwks_ for later calls. The caller must hold on to the
 * AuthorizeRequest until CompleteSignIn, because it carries the state, nonce and code verifier.
 */
#include "engine/platform/auth/oidc_client.h"

#include <cjose/cjose.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine::auth {
namespace {

using Json = nlohmann::json;

// Base64 with the URL alphabet and no '=' padding, the form that JWTs, PKCE and at_hash use. Empty
// input gives an empty string.
std::string Base64Url(const unsigned char* data, std::size_t size) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for sizes 0 and 1.
  for (; i + 2 < size; i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += alphabet[(v >> 18) & 63], out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63], out += alphabet[v & 63];
  }
  // One byte left gives two characters, two bytes left give three. The single byte 0x4D becomes
  // 0x4D0000, whose top two groups of six bits are 19 and 16, so the result is "TQ".
  if (size - i == 1) {
    const unsigned v = data[i] << 16;
    out += alphabet[(v >> 18) & 63], out += alphabet[(v >> 12) & 63];
  } else if (size - i == 2) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out += alphabet[(v >> 18) & 63], out += alphabet[(v >> 12) & 63], out += alphabet[(v >> 6) & 63];
  }
  return out;
}

// Inverse of Base64Url. Anything outside the alphabet gives nullopt, and that includes '='
// padding, line breaks and the '+' and '/' of plain base64.
std::optional<std::string> FromBase64Url(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-')
      v = 62;
    else if (c == '_')
      v = 63;
    else
      return std::nullopt;
    // Bits collect at the low end and a byte is taken as soon as eight are there. For "TQ", 19 *
    // 64 + 16 = 1232 holds 12 bits; 1232 >> 4 = 77 is the byte 0x4D and 4 bits stay behind. Old
    // bits that run off the top of the unsigned buffer were already written out.
    buffer = (buffer << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((buffer >> bits) & 0xff);
    }
  }
  if (bits >= 6) return std::nullopt;  // a lone trailing character
  return out;
}

// Keeps only the unreserved characters of RFC 3986 and writes every other byte as %XX, so a space
// becomes %20 and not '+'. The loop variable is unsigned so that a UTF-8 byte such as 0xC3 indexes
// the hex table with 12 and 3 and never with a negative number.
std::string PercentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
  }
  return out;
}

// Decodes form-style query text, where '+' stands for a space and "%2B" (2 * 16 + 11 = 43) for a
// real plus sign. A '%' without two hex digits after it is kept as it is, so "100%" comes back
// unchanged and nothing fails here.
std::string PercentDecode(std::string_view s) {
  std::string out;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Builds name=value pairs joined with '&', used both for POST bodies and for query strings. The
// views only need to live until the call returns, so temporaries in the braces are fine.
std::string Form(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += PercentEncode(name);
    out += '=';
    out += PercentEncode(value);
  }
  return out;
}

// Compares secrets such as state and nonce in a time that does not depend on where they first
// differ. The size check comes first because CRYPTO_memcmp reads a.size() bytes from both sides.
bool ConstantEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// https, or http only to the loopback (a provider under test).
bool SecureAddress(std::string_view url) {
  if (url.starts_with("https://")) return true;
  return url.starts_with("http://127.0.0.1") || url.starts_with("http://localhost") || url.starts_with("http://[::1]");
}

// Removes every trailing slash, so that issuers which differ only in a final '/' compare equal and
// a path can be appended without a double slash.
std::string TrimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Turns a failed exchange into one line for the user or log. Without a completed reply the
// transport error decides the text; otherwise the HTTP status is all that is reported, and
// FetchJson adds the provider's own error text.
std::string HttpFailure(const std::string& what, const HttpResponse& r) {
  if (!r.Completed()) {
    switch (r.error) {
      case HttpError::Timeout: return what + ": the provider did not answer in time";
      case HttpError::Tls: return what + ": the provider's certificate was refused (" + r.errorText + ")";
      case HttpError::Connect: return what + ": the provider cannot be reached (" + r.errorText + ")";
      default: return what + ": request failed (" + r.errorText + ")";
    }
  }
  return what + ": the provider answered HTTP " + std::to_string(r.status);
}

// "error: description" from an OAuth error reply, or "" when the body is not one.
std::string OAuthErrorText(std::string_view body) {
  // With exceptions switched off, unparsable text yields a discarded value, for which is_object()
  // is false. The contains() checks must precede j["error"], since operator[] on a const object
  // requires the key to exist.
  const Json j = Json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("error") || !j["error"].is_string()) return {};
  std::string text = j["error"].get<std::string>();
  if (j.contains("error_description") && j["error_description"].is_string())
    text += ": " + j["error_description"].get<std::string>();
  return text;
}

// A missing field and one of another type both read as "", so callers need a single emptiness test
// for required strings.
std::string StringField(const Json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Allow-list of public key signatures. It leaves out "none" and the HMAC family, whose key would
// be a shared secret and not something found in a published key set.
bool IsAsymmetric(std::string_view alg) {
  static const char* known[] = {"RS256", "RS384", "RS512", "PS256", "PS384", "PS512", "ES256", "ES384", "ES512"};
  return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return alg == k; });
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(WallClock::Now().time_since_epoch()).count();
}

// The left half of the token's hash with the signature's hash, as at_hash has it.
std::string HalfHash(std::string_view alg, std::string_view token) {
  // For a 256 algorithm the digest has 32 bytes, its left half 16, and the text 22 characters. The
  // 384 and 512 variants give halves of 24 and 32 bytes, so the hash must follow the algorithm in
  // the token's header.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const EVP_MD* md = alg.ends_with("384") ? EVP_sha384() : alg.ends_with("512") ? EVP_sha512() : EVP_sha256();
  EVP_Digest(token.data(), token.size(), digest, &size, md, nullptr);
  return Base64Url(digest, size / 2);
}

// Lets unique_ptr release the cjose handles on each early co_return in VerifyIdToken.
struct JwkDeleter {
  void operator()(cjose_jwk_t* k) const { cjose_jwk_release(k); }
};
struct JwsDeleter {
  void operator()(cjose_jws_t* j) const { cjose_jws_release(j); }
};

// Whether `claim` (a string or an array of strings) holds `value`.
bool ClaimHolds(const Json& claim, std::string_view value) {
  if (claim.is_string()) return claim.get<std::string>() == value;
  if (!claim.is_array()) return false;
  return std::any_of(claim.begin(), claim.end(),
                     [&](const Json& v) { return v.is_string() && v.get<std::string>() == value; });
}

}  // namespace

// ---- Claims ----------------------------------------------------------------------

std::string Claims::String(std::string_view name) const {
  // The claims are held as JSON text and parsed again on each call, so take a copy of the result
  // when reading in a loop. Unreadable text, a missing name and a value that is not a string all
  // give "".
  const Json j = Json::parse(json, nullptr, false);
  if (!j.is_object()) return {};
  auto it = j.find(std::string(name));
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts both shapes a claim like "aud" may have: a single string gives one element, an array
// gives its string elements in order. Elements of other types are skipped.
std::vector<std::string> Claims::Strings(std::string_view name) const {
  std::vector<std::string> out;
  const Json j = Json::parse(json, nullptr, false);
  if (!j.is_object()) return out;
  auto it = j.find(std::string(name));
  if (it == j.end()) return out;
  if (it->is_string()) out.push_back(it->get<std::string>());
  if (it->is_array())
    for (const Json& v : *it)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// ---- helpers -----------------------------------------------------------------------

OidcClient::OidcClient(OidcOptions options, HttpClient& http) : options_(std::move(options)), http_(http) {
  // Discover relies on this trimmed form twice: when it appends the well-known path and when it
  // compares the document's issuer with the authority.
  options_.authority = TrimSlash(options_.authority);
}

OidcClient::~OidcClient() = default;

// Returns the given number of random bytes as URL text, or "" when the generator fails. Callers
// must check for the empty string, as PrepareAuthorize does, or they would send a guessable value.
std::string OidcClient::RandomToken(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), int(raw.size())) != 1) return {};
  return Base64Url(raw.data(), raw.size());
}

// The S256 method of PKCE: the hash is taken over the verifier's characters as sent, not over the
// random bytes behind them. The 32-byte digest gives 43 characters.
std::string OidcClient::CodeChallenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return Base64Url(digest, sizeof digest);
}

// Splits first and decodes afterwards, so an encoded '&' or '=' stays inside its value.
// "?code=a%2Bb&flag#x" gives ("code", "a+b") and ("flag", ""). Repeated names are all kept, in
// order, which lets CodeFromReply notice them.
std::vector<std::pair<std::string, std::string>> OidcClient::ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  if (query.starts_with('?')) query.remove_prefix(1);
  if (std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    std::size_t eq = part.find('=');
    out.emplace_back(PercentDecode(part.substr(0, eq)),
                     eq == std::string_view::npos ? std::string() : PercentDecode(part.substr(eq + 1)));
  }
  return out;
}

// Decodes the middle part of a token without looking at its signature. Refresh uses it on the
// previous identity token to get the nonce and subject to compare with; claims that decide who the
// user is must come from VerifyIdToken.
std::optional<Claims> OidcClient::UnverifiedClaims(std::string_view jws) {
  const std::size_t first = jws.find('.');
  const std::size_t second = first == std::string_view::npos ? first : jws.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::optional<std::string> payload = FromBase64Url(jws.substr(first + 1, second - first - 1));
  if (!payload) return std::nullopt;
  const Json j = Json::parse(*payload, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  return Claims{*payload};
}

HttpRequest OidcClient::Request(HttpMethod method, std::string url) const {
  HttpRequest r;
  r.method = method;
  r.url = std::move(url);
  r.timeout = options_.requestTimeout;
  // Connecting may take at most 10 seconds, and never longer than the whole request: a request
  // timeout of 5 seconds also limits the connect to 5.
  r.connectTimeout = std::min(options_.requestTimeout, std::chrono::milliseconds(10000));
  // 1 MiB, or 1,048,576 bytes, as the ceiling for any provider document.
  r.maxResponseBytes = std::size_t{1} << 20;
  r.headers.push_back({"Accept", "application/json"});
  return r;
}

namespace {
// The HTTP wait: the request's callback fills `slot`; the task polls the client.
struct PendingReply {
  // Empty until the callback has run. Both the wait condition and CancelOnExit take that as the
  // sign of a request still under way.
  std::optional<HttpResponse> response;
};
// Cancels the request when the waiting task is dropped before the reply came.
class CancelOnExit {
 public:
  CancelOnExit(HttpClient* http, HttpRequestId id, const PendingReply* slot) : http_(http), id_(id), slot_(slot) {}
  // A copy would cancel the same request a second time when it is destroyed.
  CancelOnExit(const CancelOnExit&) = delete;
  CancelOnExit& operator=(const CancelOnExit&) = delete;
  ~CancelOnExit() {
    if (!slot_->response) http_->Cancel(id_);
  }

 private:
  HttpClient* http_;
  HttpRequestId id_;
  const PendingReply* slot_;
};
}  // namespace

// Sends a request and completes with the body text once it is known to be a JSON object. The
// parameters are taken by value because the coroutine frame outlives the caller's expression.
// `what` names the step at the front of each error message.
Task<OidcResult<std::string>> OidcClient::FetchJson(HttpRequest request, std::string what) {
  // Shared between this frame and the callback, so a callback that runs after the task was dropped
  // still writes to live memory.
  auto slot = std::make_shared<PendingReply>();
  PendingReply* pending = slot.get();
  const HttpRequestId id = http_.Send(std::move(request), [slot](HttpResponse& r) { slot->response = std::move(r); });
  // Must be declared after `slot`: locals are destroyed in reverse order, and the guard's
  // destructor still reads the reply through the raw pointer.
  const CancelOnExit guard(&http_, id, pending);
  HttpClient* http = &http_;
  // A named awaiter: GCC 12 mishandles temporaries that own things inside co_await.
  WaitUntil arrived([http, pending] {
    http->Poll();
    return pending->response.has_value();
  });
  co_await arrived;
  HttpResponse& r = *slot->response;
  // An OAuth error body usually comes with a 4xx status, so the text is looked for in completed
  // replies only; a transport failure has no body worth parsing.
  if (!r.Succeeded()) {
    std::string detail = r.Completed() ? OAuthErrorText(r.body) : std::string();
    std::string message = HttpFailure(what, r);
    if (!detail.empty()) message += " (" + detail + ")";
    co_return OidcResult<std::string>::Fail(message);
  }
  // Parsed here just for the check. Callers parse the text again and may then look up fields
  // without testing for an object.
  const Json j = Json::parse(r.body, nullptr, false);
  if (!j.is_object()) co_return OidcResult<std::string>::Fail(what + ": the provider's answer is not a JSON object");
  co_return OidcResult<std::string>::Of(std::move(r.body));
}

// ---- discovery -----------------------------------------------------------------------

Task<OidcResult<ProviderMetadata>> OidcClient::Discover() {
  // Only a document that passed all the checks below is cached, so a failed discovery is tried
  // again on the next call, while a good one stays for the life of the client.
  if (metadata_) co_return OidcResult<ProviderMetadata>::Of(*metadata_);
  if (!SecureAddress(options_.authority))
    co_return OidcResult<ProviderMetadata>::Fail("discovery: the authority is not an https address");
  Task<OidcResult<std::string>> fetch =
      FetchJson(Request(HttpMethod::Get, options_.authority + "/.well-known/openid-configuration"), "discovery");
  OidcResult<std::string> body = co_await fetch;
  if (!body.Ok()) co_return OidcResult<ProviderMetadata>::Fail(body.error);
  const Json j = Json::parse(*body.value, nullptr, false);
  ProviderMetadata m;
  m.issuer = StringField(j, "issuer");
  m.authorizationEndpoint = StringField(j, "authorization_endpoint");
  m.tokenEndpoint = StringField(j, "token_endpoint");
  m.userinfoEndpoint = StringField(j, "userinfo_endpoint");
  m.endSessionEndpoint = StringField(j, "end_session_endpoint");
  m.jwksUri = StringField(j, "jwks_uri");
  if (auto it = j.find("id_token_signing_alg_values_supported"); it != j.end() && it->is_array())
    for (const Json& a : *it)
      if (a.is_string()) m.signingAlgs.push_back(a.get<std::string>());
  if (auto it = j.find("authorization_response_iss_parameter_supported"); it != j.end() && it->is_boolean())
    m.issParameterSupported = it->get<bool>();

  // The document must name the authority it was fetched from; otherwise one provider could speak
  // for another. The authority was trimmed in the constructor, so only the issuer is trimmed here.
  if (TrimSlash(m.issuer) != options_.authority)
    co_return OidcResult<ProviderMetadata>::Fail("discovery: the document names another issuer");
  // These three are required for any sign-in. The two in the next loop are optional: an empty user
  // info endpoint makes CompleteSignIn skip that step, and an empty end session endpoint makes
  // EndSessionUrl fail.
  for (const std::string* endpoint : {&m.authorizationEndpoint, &m.tokenEndpoint, &m.jwksUri}) {
    if (endpoint->empty() || !SecureAddress(*endpoint))
      co_return OidcResult<ProviderMetadata>::Fail("discovery: an endpoint is missing or not https");
  }
  for (const std::string* endpoint : {&m.userinfoEndpoint, &m.endSessionEndpoint}) {
    if (!endpoint->empty() && !SecureAddress(*endpoint))
      co_return OidcResult<ProviderMetadata>::Fail("discovery: an endpoint is not https");
  }
  metadata_ = m;
  co_return OidcResult<ProviderMetadata>::Of(std::move(m));
}

// ---- authorization -------------------------------------------------------------------

OidcResult<AuthorizeRequest> OidcClient::PrepareAuthorize(const ProviderMetadata& metadata,
                                                          std::string redirectUri) const {
  // The redirect address is stored in the request because the token request must repeat exactly
  // the one used here. An empty argument selects the configured address.
  AuthorizeRequest request;
  request.redirectUri = redirectUri.empty() ? options_.redirectUri : std::move(redirectUri);
  // 32 random bytes become 43 characters, which is also the shortest code verifier PKCE allows, so
  // the size must not be reduced for the verifier.
  request.state = RandomToken(32);
  request.nonce = RandomToken(32);
  request.codeVerifier = RandomToken(32);
  if (request.state.empty() || request.nonce.empty() || request.codeVerifier.empty())
    return OidcResult<AuthorizeRequest>::Fail("authorization: no random bytes");
  const std::string challenge = CodeChallenge(request.codeVerifier);
  // The published endpoint may already carry a query, in which case the parameters are appended
  // with '&'.
  const char separator = metadata.authorizationEndpoint.find('?') == std::string::npos ? '?' : '&';
  // Offline access is granted only on an explicit consent (OpenID Connect Core, 11).
  const bool offline = (" " + options_.scope + " ").find(" offline_access ") != std::string::npos;
  request.url = metadata.authorizationEndpoint + separator +
                Form({{"response_type", "code"},
                      {"client_id", options_.clientId},
                      {"redirect_uri", request.redirectUri},
                      {"scope", options_.scope},
                      {"state", request.state},
                      {"nonce", request.nonce},
                      {"code_challenge", challenge},
                      {"code_challenge_method", "S256"}});
  // The spaces put around the scope make the search match whole words: "openid offline_access" is
  // found, while a longer name that merely contains the word is not.
  if (offline) request.url += "&prompt=consent";
  return OidcResult<AuthorizeRequest>::Of(std::move(request));
}

OidcResult<std::string> OidcClient::CodeFromReply(const ProviderMetadata& metadata, const AuthorizeRequest& request,
                                                  std::string_view reply) {
  using R = OidcResult<std::string>;
  // An empty reply fails with an empty message, unlike every other failure here, so a caller can
  // tell it apart and has no text to show.
  if (reply.empty()) return R::Fail("");
  std::optional<std::string> code, state, iss, error, errorDescription;
  for (auto& [name, value] : ParseQuery(reply)) {
    std::optional<std::string>* slot = name == "code"                ? &code
                                       : name == "state"             ? &state
                                       : name == "iss"               ? &iss
                                       : name == "error"             ? &error
                                       : name == "error_description" ? &errorDescription
                                                                     : nullptr;
    // Unknown parameters are ignored, but a known one may appear only once; with two codes or two
    // states it would be unclear which was checked.
    if (!slot) continue;
    if (slot->has_value()) return R::Fail("authorization: the reply repeats '" + name + "'");
    *slot = std::move(value);
  }
  // Checked before the error and the code are looked at, so a reply that does not belong to this
  // request can neither deliver a code nor put its error text before the user.
  if (!state || !ConstantEquals(*state, request.state))
    return R::Fail("authorization: the reply's state does not match the request");
  if (iss && TrimSlash(*iss) != TrimSlash(metadata.issuer))
    return R::Fail("authorization: the reply comes from another issuer");
  // Leaving out the issuer is accepted only from a provider that does not announce the parameter.
  // One that is present was compared above in either case.
  if (!iss && metadata.issParameterSupported) return R::Fail("authorization: the reply does not name its issuer");
  if (error) return R::Fail(*error + (errorDescription ? ": " + *errorDescription : std::string()));
  if (!code || code->empty()) return R::Fail("authorization: the reply carries no code");
  return R::Of(std::move(*code));
}

// ---- tokens ------------------------------------------------------------------------------

Task<OidcResult<TokenResponse>> OidcClient::TokenRequest(std::string body, bool idTokenRequired, std::string what) {
  // Normally answered from the cache, since a sign-in or refresh has already run Discover; the
  // call also makes this method work on its own.
  Task<OidcResult<ProviderMetadata>> discover = Discover();
  OidcResult<ProviderMetadata> metadata = co_await discover;
  if (!metadata.Ok()) co_return OidcResult<TokenResponse>::Fail(metadata.error);
  HttpRequest request = Request(HttpMethod::Post, metadata.value->tokenEndpoint);
  request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  request.body = std::move(body);
  Task<OidcResult<std::string>> fetch = FetchJson(std::move(request), what);
  OidcResult<std::string> reply = co_await fetch;
  if (!reply.Ok()) co_return OidcResult<TokenResponse>::Fail(reply.error);
  const Json j = Json::parse(*reply.value, nullptr, false);
  TokenResponse t;
  t.accessToken = StringField(j, "access_token");
  t.idToken = StringField(j, "id_token");
  t.refreshToken = StringField(j, "refresh_token");
  // The token type is case-insensitive in OAuth, so "Bearer" and "bearer" are lowered to one form.
  // The lambda takes unsigned char because tolower is undefined for negative values.
  std::string tokenType = StringField(j, "token_type");
  std::transform(tokenType.begin(), tokenType.end(), tokenType.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (t.accessToken.empty() || tokenType != "bearer")
    co_return OidcResult<TokenResponse>::Fail(what + ": the answer holds no bearer access token");
  if (idTokenRequired && t.idToken.empty())
    co_return OidcResult<TokenResponse>::Fail(what + ": the answer holds no identity token");
  if (auto it = j.find("expires_in"); it != j.end() && it->is_number_integer()) {
    // Clamped to 0 to 31,536,000 seconds (365 days) before narrowing, so the value fits an int and
    // a negative lifetime counts as already expired.
    t.expiresIn = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 365LL * 24 * 3600));
  } else {
    co_return OidcResult<TokenResponse>::Fail(what + ": the answer gives no expiry");
  }
  co_return OidcResult<TokenResponse>::Of(std::move(t));
}

// Gives the provider's key set as JSON text, from the cache unless `refresh` asks for a new
// download. The cache is replaced only after the new text proved to hold a "keys" array, so a
// failed refresh leaves the former set in place.
Task<OidcResult<std::string>> OidcClient::KeySet(bool refresh) {
  if (jwks_ && !refresh) co_return OidcResult<std::string>::Of(*jwks_);
  Task<OidcResult<ProviderMetadata>> discover = Discover();
  OidcResult<ProviderMetadata> metadata = co_await discover;
  if (!metadata.Ok()) co_return OidcResult<std::string>::Fail(metadata.error);
  Task<OidcResult<std::string>> fetch = FetchJson(Request(HttpMethod::Get, metadata.value->jwksUri), "keys");
  OidcResult<std::string> body = co_await fetch;
  if (!body.Ok()) co_return body;
  const Json j = Json::parse(*body.value, nullptr, false);
  if (!j.contains("keys") || !j["keys"].is_array()) co_return OidcResult<std::string>::Fail("keys: not a key set");
  jwks_ = *body.value;
  co_return body;
}

// Checks an identity token in a fixed order: header and algorithm, key, signature, then claims. A
// sign-in passes the nonce it sent with nonceRequired set; a refresh passes the nonce of its
// former token as originalNonce. An empty accessToken skips the at_hash check.
Task<OidcResult<Claims>> OidcClient::VerifyIdToken(ProviderMetadata metadata, std::string idToken, std::string nonce,
                                                   std::string accessToken, bool nonceRequired,
                                                   std::string originalNonce) {
  using R = OidcResult<Claims>;
  const std::size_t dot = idToken.find('.');
  // A compact signed token has exactly three parts, hence two dots; an encrypted token has five
  // parts and is refused here.
  if (dot == std::string::npos || std::count(idToken.begin(), idToken.end(), '.') != 2)
    co_return R::Fail("identity token: not a signed token");
  std::optional<std::string> headerText = FromBase64Url(std::string_view(idToken).substr(0, dot));
  const Json header = headerText ? Json::parse(*headerText, nullptr, false) : Json();
  if (!header.is_object()) co_return R::Fail("identity token: unreadable header");
  const std::string alg = StringField(header, "alg");
  const std::string kid = StringField(header, "kid");
  const bool listed =
      std::find(metadata.signingAlgs.begin(), metadata.signingAlgs.end(), alg) != metadata.signingAlgs.end();
  // RS256 is accepted even when discovery does not list it, as OpenID Connect requires providers
  // to support it. Any other algorithm must be both in the fixed list and announced by the
  // provider. An empty `alg` fails too, so alg[0] below has a character to read.
  if (!IsAsymmetric(alg) || (alg != "RS256" && !listed))
    co_return R::Fail("identity token: signature algorithm '" + alg + "' is not accepted");

  // The key by kid; an unknown kid fetches the key set again once (the provider
  // may have rotated its keys).
  Json key;
  // Attempt 0 may use the cached set, attempt 1 forces a download. A token without a kid also
  // reaches the second attempt if the first set held no fitting key or several.
  for (int attempt = 0; attempt < 2 && key.is_null(); ++attempt) {
    Task<OidcResult<std::string>> keySet = KeySet(attempt == 1);
    OidcResult<std::string> set = co_await keySet;
    if (!set.Ok()) co_return R::Fail(set.error);
    // KeySet has already checked that "keys" is an array. The value is copied out, because a
    // reference into the parsed temporary would dangle after this line.
    const Json keys = Json::parse(*set.value, nullptr, false)["keys"];
    std::vector<Json> candidates;
    for (const Json& k : keys) {
      if (!k.is_object()) continue;
      const std::string kty = StringField(k, "kty"), use = StringField(k, "use"), keyAlg = StringField(k, "alg");
      // "use" and "alg" are optional in a published key, so they rule a key out only when present
      // and different.
      if (!use.empty() && use != "sig") continue;
      if (!keyAlg.empty() && keyAlg != alg) continue;
      // RS and PS algorithms need an RSA key, ES algorithms an EC key. With ES256 this line drops
      // RSA keys, and the next one drops the remaining kinds such as "oct", which pass here
      // because both sides are false.
      if ((alg[0] == 'R' || alg[0] == 'P') != (kty == "RSA")) continue;
      if (alg[0] == 'E' && kty != "EC") continue;
      if (!kid.empty() && StringField(k, "kid") != kid) continue;
      candidates.push_back(k);
    }
    // Without a kid only a single fitting key is taken.
    if (candidates.size() == 1) key = candidates.front();
    // Two fitting keys under one kid end the check at once, without a second download, since
    // choosing either would be a guess.
    if (!kid.empty() && candidates.size() > 1)
      co_return R::Fail("identity token: the provider publishes that key twice");
  }
  if (key.is_null()) co_return R::Fail("identity token: signed by a key the provider does not publish");

  cjose_err err{};
  const std::string keyText = key.dump();
  std::unique_ptr<cjose_jwk_t, JwkDeleter> jwk(cjose_jwk_import(keyText.c_str(), keyText.size(), &err));
  if (!jwk) co_return R::Fail("identity token: the provider's key cannot be read");
  std::unique_ptr<cjose_jws_t, JwsDeleter> jws(cjose_jws_import(idToken.c_str(), idToken.size(), &err));
  if (!jws) co_return R::Fail("identity token: not a signed token");
  // Everything after this line reads the payload that the signature covers, so no claim may be
  // used above it.
  if (!cjose_jws_verify(jws.get(), jwk.get(), &err)) co_return R::Fail("identity token: the signature does not verify");
  std::uint8_t* plain = nullptr;
  std::size_t plainSize = 0;
  if (!cjose_jws_get_plaintext(jws.get(), &plain, &plainSize, &err)) co_return R::Fail("identity token: no claims");
  // Copied because the plaintext buffer belongs to the jws object, while the claims are returned
  // to the caller.
  std::string claimsText(reinterpret_cast<const char*>(plain), plainSize);
  const Json c = Json::parse(claimsText, nullptr, false);
  if (!c.is_object()) co_return R::Fail("identity token: the claims are not a JSON object");

  if (TrimSlash(StringField(c, "iss")) != TrimSlash(metadata.issuer))
    co_return R::Fail("identity token: issued by another issuer");
  // The audience may be one string or an array, and this client must be in it.
  if (!c.contains("aud") || !ClaimHolds(c["aud"], options_.clientId))
    co_return R::Fail("identity token: issued for another client");
  // With several audiences "azp" is mandatory and must name this client. The check after it covers
  // a single audience, where "azp" may be absent but must not name anyone else.
  if (c["aud"].is_array() && c["aud"].size() > 1 && StringField(c, "azp") != options_.clientId)
    co_return R::Fail("identity token: issued for another party");
  if (c.contains("azp") && StringField(c, "azp") != options_.clientId)
    co_return R::Fail("identity token: issued for another party");
  if (StringField(c, "sub").empty()) co_return R::Fail("identity token: no subject");
  const std::int64_t now = NowSeconds(), skew = options_.clockSkew.count();
  // The clock skew widens each time limit in the token's favour. With exp 1000 and a skew of 60
  // the token passes at 1059 and is expired at 1060. Read as double because token times may carry
  // fractions.
  if (!c.contains("exp") || !c["exp"].is_number() || c["exp"].get<double>() + double(skew) <= double(now))
    co_return R::Fail("identity token: expired");
  // "iat" is required; with iat 1000 and a skew of 60 the token is accepted from 940 on. "nbf"
  // below is optional and uses the same limit.
  if (!c.contains("iat") || !c["iat"].is_number() || c["iat"].get<double>() - double(skew) > double(now))
    co_return R::Fail("identity token: issued in the future");
  if (c.contains("nbf") && c["nbf"].is_number() && c["nbf"].get<double>() - double(skew) > double(now))
    co_return R::Fail("identity token: not valid yet");
  const bool hasNonce = c.contains("nonce");
  // A sign-in must get back the nonce it sent, which ties the token to this request. A refreshed
  // token may omit it, but one that is present has to equal the first token's nonce when that is
  // known.
  if (nonceRequired) {
    if (!hasNonce || !ConstantEquals(StringField(c, "nonce"), nonce))
      co_return R::Fail("identity token: the nonce does not match");
  } else if (hasNonce && !originalNonce.empty() && !ConstantEquals(StringField(c, "nonce"), originalNonce)) {
    co_return R::Fail("identity token: the nonce does not match");
  }
  // Optional in the code flow, so it is compared only when present. It ties the access token from
  // the same answer to the signed identity token.
  if (c.contains("at_hash") && !accessToken.empty()) {
    if (StringField(c, "at_hash") != HalfHash(alg, accessToken))
      co_return R::Fail("identity token: does not belong to the access token");
  }
  co_return R::Of(Claims{std::move(claimsText)});
}

// Finishes a sign-in with the code that CodeFromReply returned for the same request; the state has
// been checked there and is not looked at again. Any failure along the way, user info included,
// fails the whole sign-in and returns no tokens.
Task<OidcResult<SignInResult>> OidcClient::CompleteSignIn(ProviderMetadata metadata, AuthorizeRequest request,
                                                          std::string code) {
  using R = OidcResult<SignInResult>;
  std::string body = Form({{"grant_type", "authorization_code"},
                           {"code", code},
                           {"redirect_uri", request.redirectUri},
                           {"client_id", options_.clientId},
                           {"code_verifier", request.codeVerifier}});
  Task<OidcResult<TokenResponse>> redeem = TokenRequest(std::move(body), true, "token");
  OidcResult<TokenResponse> tokens = co_await redeem;
  if (!tokens.Ok()) co_return R::Fail(tokens.error);
  Task<OidcResult<Claims>> verify =
      VerifyIdToken(metadata, tokens.value->idToken, request.nonce, tokens.value->accessToken, true, {});
  OidcResult<Claims> claims = co_await verify;
  if (!claims.Ok()) co_return R::Fail(claims.error);
  // The user info starts as an empty JSON object, so without a user info endpoint its lookups give
  // empty results.
  SignInResult result{std::move(*tokens.value), std::move(*claims.value), Claims{"{}"}};
  if (!metadata.userinfoEndpoint.empty()) {
    HttpRequest info = Request(HttpMethod::Get, metadata.userinfoEndpoint);
    info.headers.push_back({"Authorization", "Bearer " + result.tokens.accessToken});
    Task<OidcResult<std::string>> fetch = FetchJson(std::move(info), "user info");
    OidcResult<std::string> body = co_await fetch;
    if (!body.Ok()) co_return R::Fail(body.error);
    Claims userInfo{std::move(*body.value)};
    // The user info reply is not signed, so it counts only if it names the subject of the verified
    // identity token. That subject is known not to be empty, so a reply without "sub" fails as
    // well.
    if (userInfo.String("sub") != result.idClaims.String("sub"))
      co_return R::Fail("user info: belongs to another subject");
    result.userInfo = std::move(userInfo);
  }
  co_return R::Of(std::move(result));
}

// Trades a refresh token for new tokens. The result is complete: what the provider left out is
// filled in from the arguments, so the caller can replace its stored set with it.
Task<OidcResult<TokenResponse>> OidcClient::Refresh(std::string refreshToken, std::string previousIdToken) {
  using R = OidcResult<TokenResponse>;
  if (refreshToken.empty()) co_return R::Fail("refresh: no refresh token is held");
  Task<OidcResult<ProviderMetadata>> discover = Discover();
  OidcResult<ProviderMetadata> metadata = co_await discover;
  if (!metadata.Ok()) co_return R::Fail(metadata.error);
  std::string body =
      Form({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", options_.clientId}});
  Task<OidcResult<TokenResponse>> redeem = TokenRequest(std::move(body), false, "refresh");
  OidcResult<TokenResponse> tokens = co_await redeem;
  if (!tokens.Ok()) co_return tokens;
  // An identity token is optional in a refresh answer, which is why TokenRequest was told not to
  // require it. A new one gets the full verification plus a check that the user has not changed.
  if (!tokens.value->idToken.empty()) {
    const std::optional<Claims> previous = UnverifiedClaims(previousIdToken);
    Task<OidcResult<Claims>> verify =
        VerifyIdToken(*metadata.value, tokens.value->idToken, {}, tokens.value->accessToken, false,
                      previous ? previous->String("nonce") : std::string());
    OidcResult<Claims> claims = co_await verify;
    if (!claims.Ok()) co_return R::Fail(claims.error);
    if (previous && previous->String("sub") != claims.value->String("sub"))
      co_return R::Fail("refresh: the identity token names another subject");
  } else {
    tokens.value->idToken = previousIdToken;  // the provider keeps the old one valid
  }
  // Some providers issue a new refresh token each time and may void the old one, others send none.
  // The old one is kept only in the second case.
  if (tokens.value->refreshToken.empty()) tokens.value->refreshToken = refreshToken;
  co_return tokens;
}

// Builds the address that ends the provider's session. An empty postLogoutRedirectUri selects the
// configured one, and the state is sent even when empty. It performs no request; opening the
// address is up to the caller.
OidcResult<std::string> OidcClient::EndSessionUrl(const ProviderMetadata& metadata, std::string_view idTokenHint,
                                                  std::string_view state,
                                                  std::string_view postLogoutRedirectUri) const {
  if (metadata.endSessionEndpoint.empty())
    return OidcResult<std::string>::Fail("sign-out: the provider offers no end session");
  const char separator = metadata.endSessionEndpoint.find('?') == std::string::npos ? '?' : '&';
  std::string url =
      metadata.endSessionEndpoint + separator +
      Form({{"client_id", options_.clientId},
            {"post_logout_redirect_uri",
             postLogoutRedirectUri.empty() ? std::string_view(options_.postLogoutRedirectUri) : postLogoutRedirectUri},
            {"state", state}});
  // The hint is left out when there is no identity token, because an empty id_token_hint would be
  // an invalid token and not a missing one.
  if (!idTokenHint.empty()) {
    url += '&';
    url += Form({{"id_token_hint", idTokenHint}});
  }
  return OidcResult<std::string>::Of(std::move(url));
}

}  // namespace engine::auth
