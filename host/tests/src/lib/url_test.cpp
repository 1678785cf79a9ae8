#include "src/lib/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lindvor::host {
namespace {

struct SerialiseCase {
  std::string input;
  std::string expected;
};

class url_serialises : public testing::TestWithParam<SerialiseCase> {};

TEST_P(url_serialises, in_whatwg_form) {
  const auto url = parse_url(GetParam().input);
  ASSERT_TRUE(url.has_value()) << GetParam().input;
  EXPECT_EQ(url->serialize(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, url_serialises,
    testing::Values(
        SerialiseCase{"HTTP://Example.COM", "http://example.com/"},
        SerialiseCase{" \x01 http://example.com/feed.ics \x1f ", "http://example.com/feed.ics"},
        SerialiseCase{"ht\ttp://exa\nmple.com/fe\red.ics", "http://example.com/feed.ics"},
        SerialiseCase{"https://example.com:443/x", "https://example.com/x"},
        SerialiseCase{"http://example.com:080/x", "http://example.com/x"},
        SerialiseCase{"https://example.com:80/x", "https://example.com:80/x"},
        SerialiseCase{"http:example.com/a", "http://example.com/a"},
        SerialiseCase{"http:///feed.ics", "http://feed.ics/"},
        SerialiseCase{"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
        SerialiseCase{"http://example.com/a/./b/../../c/%2e%2E/d", "http://example.com/d"},
        SerialiseCase{"http://example.com/vagt plan?uge=1 2&a='b'#top x",
                      "http://example.com/vagt%20plan?uge=1%202&a=%27b%27#top%20x"},
        SerialiseCase{"http://example.com/\xC3\xA6\xC3\xB8\xC3\xA5", "http://example.com/%C3%A6%C3%B8%C3%A5"},
        SerialiseCase{"http://an na:p@ss:w@example.com/", "http://an%20na:p%40ss%3Aw@example.com/"},
        SerialiseCase{"http://B\xC3\xBC" "cher.Example/", "http://xn--bcher-kva.example/"},
        SerialiseCase{"http://xn--BCHER-KVA.example/", "http://xn--bcher-kva.example/"},
        SerialiseCase{"http://0x7f.1/", "http://127.0.0.1/"},
        SerialiseCase{"http://127.0.0.1./", "http://127.0.0.1/"},
        SerialiseCase{"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
        SerialiseCase{"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
        SerialiseCase{"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
        SerialiseCase{"webcal://Example.com/feed.ics", "webcal://Example.com/feed.ics"},
        SerialiseCase{"mailto:vagt@example.com", "mailto:vagt@example.com"},
        SerialiseCase{"file:///C|/vagter.ics", "file:///C:/vagter.ics"},
        SerialiseCase{"file://localhost/tmp/x.ics", "file:///tmp/x.ics"}));

class url_refuses : public testing::TestWithParam<std::string> {};

TEST_P(url_refuses, text_that_is_no_absolute_url) { EXPECT_FALSE(parse_url(GetParam()).has_value()); }

INSTANTIATE_TEST_SUITE_P(cases, url_refuses,
                         testing::Values("", "   ", "example.com/feed.ics", "/feed.ics", "1http://x/",
                                         "http://", "http://?x", "http://exa mple.com/",
                                         "http://exa%20mple.com/", "http://user@/", "http://host:99999/",
                                         "http://host:8o/", "http://256.0.0.1/", "http://1.2.3.4.5/",
                                         "http://[::1/", "http://[1:2:3:4:5:6:7:8:9]/",
                                         "http://[::1::2]/", "http://\xFF\xFE.example/",
                                         std::string("http://a\0b/", 11)));

TEST(url, keeps_credentials_apart_from_the_host) {
  const auto url = parse_url("https://anna:hemmelig%20ord@Vagt.example:8443/f?x#y");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->username, "anna");
  EXPECT_EQ(url->password, "hemmelig%20ord");
  EXPECT_EQ(url->host, "vagt.example");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->query, "x");
  EXPECT_EQ(url->fragment, "y");
}

TEST(url, has_no_host_for_opaque_paths) {
  const auto url = parse_url("mailto:vagt@example.com");
  ASSERT_TRUE(url.has_value());
  EXPECT_FALSE(url->host.has_value());
}

}  // namespace
}  // namespace lindvor::host
