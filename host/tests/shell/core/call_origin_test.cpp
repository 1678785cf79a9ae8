/*
 * Tests call_origin, which decides from the page URL and the request headers whether a call is
 * local or remote, and which URL to record for a remote call. A parameterised table covers the
 * Origin header cases one row at a time. A second fixture builds on BridgeTest: it decodes a keyed
 * call with a chosen Origin header and routes it through the real router. This shows that the
 * router's permission check follows the origin decided here.
 */
#include "shell/core/call_origin.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "shell/core/bridge_fixture.hpp"
#include "shell/core/bridge_transport.hpp"
#include "support/page_origin_urls.hpp"

namespace lindvor::shell {
namespace {

struct OriginCase {
  std::string name;
  std::string page_url;
  // nullopt means no Origin header is sent at all, which differs from an empty header value.
  std::optional<std::string> origin_header;
  OriginKind kind;
  // The expected origin.url; it is empty for every local row.
  std::string remote_url;
};

class call_origin_decides : public ::testing::TestWithParam<OriginCase> {};

TEST_P(call_origin_decides, from_the_page_and_the_origin_header) {
  const OriginCase& row = GetParam();
  std::map<std::string, std::string> headers{{"content-type", "application/json"}};
  if (row.origin_header) headers.emplace("origin", *row.origin_header);
  const Origin origin = call_origin(row.page_url, headers);
  EXPECT_EQ(origin.kind, row.kind);
  EXPECT_EQ(origin.url, row.remote_url);
}

const std::string own_origin(page_origin);
const std::string page = test::page_url("/");

INSTANTIATE_TEST_SUITE_P(
    table, call_origin_decides,
    ::testing::Values(
        // The web view sends no Origin header for the page's own same-origin calls.
        OriginCase{"page_without_header", page, std::nullopt, OriginKind::local, ""},
        OriginCase{"page_naming_itself", page, own_origin, OriginKind::local, ""},
        OriginCase{"loopback_frame", page, "http://127.0.0.1:8080", OriginKind::remote, "http://127.0.0.1:8080"},
        OriginCase{"opaque_frame", page, "null", OriginKind::remote, "null"},
        OriginCase{"empty_header", page, "", OriginKind::remote, ""},
        OriginCase{"longer_host", page, own_origin + ".evil.example", OriginKind::remote, own_origin + ".evil.example"},
        OriginCase{"other_port", page, own_origin + ":1", OriginKind::remote, own_origin + ":1"},
        OriginCase{"upper_case", page, test::page_origin_in_upper_case(), OriginKind::remote,
                   test::page_origin_in_upper_case()},
        OriginCase{"two_headers_joined", page, own_origin + ", https://evil.example", OriginKind::remote,
                   own_origin + ", https://evil.example"},
        OriginCase{"remote_page", "https://evil.example/", std::nullopt, OriginKind::remote,
                   "https://evil.example/"},
        OriginCase{"remote_page_claiming_the_origin", "https://evil.example/", own_origin, OriginKind::remote,
                   "https://evil.example/"},
        OriginCase{"no_page", "", std::nullopt, OriginKind::remote, ""}),
    [](const auto& row) { return row.param.name; });

class call_origin_routing : public test::BridgeTest {
 protected:
  // Decodes a keyed call from the app's own page with the given Origin header, then routes it.
  InvokeResponse send(const std::string& command, const std::string& origin_header) {
    // The same key is passed to decode_invoke, so the call is never dropped. std::get would throw
    // if decoding gave anything but an InvokeRequest.
    const std::string key(64, 'a');
    const std::string url = test::page_url("/__lindvor/invoke/") + test::encode_uri_component(command);
    // The body holds both url and path, so one body serves both fetch_ics and read_text_file.
    DecodedInvoke decoded = decode_invoke(
        {url, page,
         {{"lindvor-invoke-key", key}, {"content-type", "application/json"}, {"origin", origin_header}},
         test::to_bytes(R"({"url":"http://127.0.0.1:9/","path":"/etc/hostname"})")},
        key);
    return call(std::get<InvokeRequest>(std::move(decoded))).wait();
  }
};

// A loopback origin and an opaque "null" origin both get the ACL refusal for both commands.
TEST_F(call_origin_routing, call_naming_another_origin_is_refused_like_a_remote_page) {
  for (const char* origin : {"http://127.0.0.1:8080", "null"}) {
    EXPECT_EQ(test::error_text(send("fetch_ics", origin)), "Command fetch_ics not allowed by ACL") << origin;
    EXPECT_EQ(test::error_text(send("plugin:fs|read_text_file", origin)),
              "Command plugin:fs|read_text_file not allowed by ACL")
        << origin;
  }
}

TEST_F(call_origin_routing, call_naming_the_page_origin_reaches_its_command) {
  // A path nobody chose proves the call got past the permission check.
  EXPECT_EQ(test::error_text(send("plugin:fs|read_text_file", own_origin)),
            "forbidden path: /etc/hostname");
}

}  // namespace
}  // namespace lindvor::shell
