/*
 * Tests may_navigate_to, which decides which addresses the page may navigate to. Addresses on the
 * page origin, with any path, query or fragment, are allowed, and so is about:srcdoc. Everything
 * else is refused.
 */
#include "shell/core/navigation_policy.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/page_origin_urls.hpp"

namespace lindvor::shell {
namespace {

TEST(navigation_policy, stays_on_the_page_origin) {
  const std::vector<std::string> urls{test::page_url("/"), test::page_url("/index.html?x=1#top"),
                                      test::page_url("/assets/index.js"), "about:srcdoc"};
  for (const auto& url : urls) {
    EXPECT_TRUE(may_navigate_to(url)) << url;
  }
}

// Several rows differ from an allowed address in one detail: a host suffix, a port, user info,
// upper case, a blob wrapper or a leading space. These show the check is exact rather than a loose
// prefix or case-folded match. Other schemes, about:blank and the empty string are refused as
// well.
TEST(navigation_policy, refuses_every_other_address) {
  const std::vector<std::string> urls{"http://127.0.0.1:8080/",
                                      "https://example.com/",
                                      "file:///tmp/vagtplan.ics",
                                      test::page_url(".evil.example/"),
                                      test::page_url(":1/"),
                                      test::page_origin_with_user("user") + "/",
                                      test::page_origin_in_upper_case() + "/",
                                      "about:blank",
                                      "data:text/html,<h1>x</h1>",
                                      "blob:" + test::page_url("/1234"),
                                      "javascript:alert(1)",
                                      " " + test::page_url("/"),
                                      ""};
  for (const auto& url : urls) {
    EXPECT_FALSE(may_navigate_to(url)) << url;
  }
}

}  // namespace
}  // namespace lindvor::shell
