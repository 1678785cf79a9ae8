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
        // scheme, blanks, tabs and line breaks
        SerialiseCase{"HTTP://Example.COM", "http://example.com/"},
        SerialiseCase{" \x01 http://example.com/feed.ics \x1f ", "http://example.com/feed.ics"},
        SerialiseCase{"ht\ttp://exa\nmple.com/fe\red.ics", "http://example.com/feed.ics"},
        SerialiseCase{"http:example.com/a", "http://example.com/a"},
        SerialiseCase{"http:///feed.ics", "http://feed.ics/"},
        SerialiseCase{"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
        // ports
        SerialiseCase{"https://example.com:443/x", "https://example.com/x"},
        SerialiseCase{"http://example.com:080/x", "http://example.com/x"},
        SerialiseCase{"https://example.com:80/x", "https://example.com:80/x"},
        SerialiseCase{"http://example.com:/x", "http://example.com/x"},
        // paths, queries, fragments and percent-encoding
        SerialiseCase{"http://example.com/a/./b/../../c/%2e%2E/d", "http://example.com/d"},
        SerialiseCase{"http://example.com/vagt plan?uge=1 2&a='b'#top x",
                      "http://example.com/vagt%20plan?uge=1%202&a=%27b%27#top%20x"},
        SerialiseCase{"http://example.com/\xC3\xA6\xC3\xB8\xC3\xA5", "http://example.com/%C3%A6%C3%B8%C3%A5"},
        SerialiseCase{"http://example.com/%zz/%41?q=%zz", "http://example.com/%zz/%41?q=%zz"},
        SerialiseCase{"http://ex%41mple.com/", "http://example.com/"},
        // credentials
        SerialiseCase{"http://an na:p@ss:w@example.com/", "http://an%20na:p%40ss%3Aw@example.com/"},
        SerialiseCase{"http://u:@example.com/", "http://u@example.com/"},
        SerialiseCase{"http://:@example.com/", "http://example.com/"},
        // IDNA and symbol hosts
        SerialiseCase{"http://B\xC3\xBC" "cher.Example/", "http://xn--bcher-kva.example/"},
        SerialiseCase{"http://xn--BCHER-KVA.example/", "http://xn--bcher-kva.example/"},
        SerialiseCase{"http://fa\xC3\x9F.de/", "http://xn--fa-hia.de/"},
        SerialiseCase{"http://\xE2\x98\x83.net/", "http://xn--n3h.net/"},
        SerialiseCase{"http://%E2%98%83.net/", "http://xn--n3h.net/"},
        SerialiseCase{"http://XN--N3H.net/", "http://xn--n3h.net/"},
        SerialiseCase{"http://\xF0\x9F\x92\xA9.la/", "http://xn--ls8h.la/"},
        SerialiseCase{"https://\xEF\xBC\xA1.com/", "https://a.com/"},
        SerialiseCase{"http://\xE2\x80\x8B" "x.com/", "http://x.com/"},
        // IPv4 and IPv6
        SerialiseCase{"http://0x7f.1/", "http://127.0.0.1/"},
        SerialiseCase{"http://127.0.0.1./", "http://127.0.0.1/"},
        SerialiseCase{"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
        SerialiseCase{"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
        SerialiseCase{"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
        // schemes other than http and https are left as they are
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
                                         "http://[::1::2]/", "http://\xFF\xFE.example/", "http://xn--a.com/",
                                         std::string("http://a\0b/", 11), "http://a%00b/",
                                         // a host cut at an encoded NUL would be another host
                                         "https://k\xC3\xA4rvolt.dk%00.evil.example/"));

TEST(url, hands_out_credentials_and_serialises_without_them) {
  auto url = parse_url("https://anna:hemmelig%20ord@Vagt.example:8443/f?x#y");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "anna");
  EXPECT_EQ(url->password(), "hemmelig%20ord");
  url->remove_credentials();
  EXPECT_EQ(url->serialize(), "https://vagt.example:8443/f?x#y");
  url->remove_fragment();
  EXPECT_EQ(url->serialize(), "https://vagt.example:8443/f?x");
}

TEST(url, removes_an_empty_fragment_with_its_mark) {
  auto url = parse_url("http://example.com/feed.ics#");
  ASSERT_TRUE(url.has_value());
  url->remove_fragment();
  EXPECT_EQ(url->serialize(), "http://example.com/feed.ics");
}

}  // namespace
}  // namespace lindvor::host
