#include "engine/platform/webview/web_address.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SameCase {
  const char* a;
  const char* b;
  bool same;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << '"' << c.a << "\" vs \"" << c.b << '"'; }

class SameWebAddressTest : public testing::TestWithParam<SameCase> {};

TEST_P(SameWebAddressTest, ComparesParsedAddresses) {
  const SameCase& c = GetParam();
  EXPECT_EQ(engine::SameWebAddress(c.a, c.b), c.same) << c.a << " vs " << c.b;
  EXPECT_EQ(engine::SameWebAddress(c.b, c.a), c.same) << "not symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameWebAddressTest,
    testing::Values(
        // scheme and host ignore case, the rest does not
        SameCase{"quillmoor.demo://callback?code=abc&state=xyz", "QuillMoor.Demo://CALLBACK?code=abc&state=xyz", true},
        SameCase{"quillmoor.demo://callback?code=abc", "quillmoor.demo://callback?code=ABC", false},
        SameCase{"https://id.example/Login", "https://id.example/login", false},
        // default ports and the empty http(s) path
        SameCase{"https://id.example:443/a", "https://id.example/a", true},
        SameCase{"http://id.example:80", "http://ID.example/", true},
        SameCase{"http://id.example:8080/", "http://id.example/", false},
        // a custom scheme keeps its empty path distinct from "/"
        SameCase{"quillmoor.demo://callback", "quillmoor.demo://callback/", false},
        // an empty query or fragment differs from none
        SameCase{"https://a/x?", "https://a/x", false}, SameCase{"https://a/x#", "https://a/x", false},
        SameCase{"https://a/x#top", "https://a/x#top", true},
        // user info is compared, ports after IPv6 literals are found
        SameCase{"https://u@a/", "https://a/", false}, SameCase{"http://[::1]:80/", "http://[::1]/", true},
        SameCase{"http://[::1]:81/", "http://[::1]/", false},
        // not addresses: plain text comparison
        SameCase{"", "", true}, SameCase{"callback", "CALLBACK", false}, SameCase{"1http://a/", "1http://a/", true}));

TEST(WebAddress, SplitsTheParts) {
  const auto a = engine::WebAddress::Parse("HTTPS://user@Id.Example:8443/cb?code=1#f");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->scheme, "https");
  EXPECT_EQ(a->userInfo, "user");
  EXPECT_EQ(a->host, "id.example");
  EXPECT_EQ(a->port, "8443");
  EXPECT_EQ(a->path, "/cb");
  EXPECT_EQ(a->query, "code=1");
  EXPECT_EQ(a->fragment, "f");
  EXPECT_FALSE(engine::WebAddress::Parse("no scheme here").has_value());
  EXPECT_FALSE(engine::WebAddress::Parse(":empty").has_value());
}

}  // namespace
