/*
 * Splits an address into parts and normalises them as it goes, so that two addresses can be
 * compared field by field. Parse checks the scheme, cuts the text from the back (fragment, then
 * query) and takes the authority apart; SameWebAddress parses both sides and compares the results.
 */
#include "engine/platform/webview/web_address.h"

#include <cctype>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsSchemeChar(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  if (first) return false;
  return std::isdigit(u) || c == '+' || c == '-' || c == '.';
}

// Expects a lower-case scheme. An empty result means no known default, which Parse also uses to
// tell web schemes from others.
std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return {};
}

}  // namespace

std::optional<WebAddress> WebAddress::Parse(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(text[i], i == 0)) return std::nullopt;
  }
  WebAddress a;
  a.scheme = Lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // The fragment goes first because a '?' after '#' belongs to it. A bare trailing '#' gives an
  // empty fragment, which differs from none.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    a.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    a.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    a.hasAuthority = true;
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      a.userInfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    // A port follows the last ':' unless it sits inside an IPv6 literal.
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
      a.port = std::string(authority.substr(portColon + 1));
      authority = authority.substr(0, portColon);
    }
    a.host = Lower(authority);
    // Under https, "Host:443" and "Host" both end as host "host" with no port.
    if (a.port == DefaultPort(a.scheme)) a.port.clear();
  }
  a.path = std::string(rest);
  // Schemes without a default port keep their empty path.
  if (a.hasAuthority && a.path.empty() && !DefaultPort(a.scheme).empty()) a.path = "/";
  return a;
}

bool SameWebAddress(std::string_view a, std::string_view b) {
  const auto pa = WebAddress::Parse(a);
  const auto pb = WebAddress::Parse(b);
  if (!pa || !pb) return a == b;
  return *pa == *pb;
}

}  // namespace engine
