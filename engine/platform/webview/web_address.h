// Web addresses compared the way a browser tells two addresses apart: scheme and
// host without regard to case, a default port the same as none, an empty http(s)
// path the same as "/". Everything else (path, query, fragment) compares exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct WebAddress {
  std::string scheme;  // lower case
  bool hasAuthority = false;
  std::string userInfo;
  std::string host;  // lower case
  std::string port;  // empty when absent or the scheme's default
  std::string path;
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  // Nullopt when the text has no valid scheme ("name:" with letters, digits, + - .).
  [[nodiscard]] static std::optional<WebAddress> Parse(std::string_view text);
  bool operator==(const WebAddress&) const = default;
};

// True when both name the same resource; texts that do not parse compare exactly.
[[nodiscard]] bool SameWebAddress(std::string_view a, std::string_view b);

}  // namespace engine
