#include "engine/data/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace sky {
namespace {

// What a link out of the game may be: an https address that shows its real host and can be
// handed to a page as it is.
TEST(WebAddress, OnlyPlainHttpsAddressesPass) {
  struct Case {
    std::string text;
    const char* why;  // null: it passes
  } const cases[] = {
      {"https://example.com/skydrop", nullptr},
      {"https://play.example.com:8443/a/b?c=1&d=%20#top", nullptr},
      {"https://example.com", nullptr},
      {"https://example.com?x", nullptr},
      {"http://example.com/", "not an https:// address"},
      {"HTTPS://example.com/", "not an https:// address"},
      {"javascript:alert(1)", "not an https:// address"},
      {"//example.com/", "not an https:// address"},
      {"", "not an https:// address"},
      {"https://", "no host name"},
      {"https:///path", "no host name"},
      {"https://.example.com/", "no host name"},
      {"https://a..b/", "no host name"},
      {"https://user:pass@example.com/", "a user name before the host"},
      {"https://example.com@evil.example/", "a user name before the host"},
      {"https://exa_mple.com/", "a host name with characters other"},
      {"https://example.com:/", "a port that is not a number"},
      {"https://example.com:99999/", "a port that is not a number"},
      {"https://example.com:0/", "a port that is not a number"},
      {"https://example.com/a b", "a space, quote"},
      {"https://example.com/\"onclick", "a space, quote"},
      {"https://example.com/<script>", "a space, quote"},
      {"https://example.com/\\", "a space, quote"},
      {"https://example.com/caf\xc3\xa9", "a space, quote"},
      {"https://example.com/\n", "a space, quote"},
      {"https://example.com/" + std::string(kMaxWebAddressLength, 'a'), "longer than 2048"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string why;
    EXPECT_EQ(CheckHttpsAddress(c.text, why), c.why == nullptr) << why;
    if (c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace sky
