#include "shell/core/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

TEST(navigation_policy, stays_on_the_page_origin) {
  for (const char* url : {"lindvor://localhost/", "lindvor://localhost/index.html?x=1#top",
                          "lindvor://localhost/assets/index.js", "about:srcdoc"}) {
    EXPECT_TRUE(may_navigate_to(url)) << url;
  }
}

TEST(navigation_policy, refuses_every_other_address) {
  for (const char* url :
       {"http://127.0.0.1:8080/", "https://example.com/", "file:///tmp/vagtplan.ics",
        "lindvor://localhost.evil.example/", "lindvor://localhost:1/", "lindvor://user@localhost/",
        "LINDVOR://localhost/", "about:blank", "data:text/html,<h1>x</h1>", "blob:lindvor://localhost/1234",
        "javascript:alert(1)", " lindvor://localhost/", ""}) {
    EXPECT_FALSE(may_navigate_to(url)) << url;
  }
}

}  // namespace
}  // namespace lindvor::shell
