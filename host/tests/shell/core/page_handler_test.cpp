/*
 * Tests serve_page, the packed page file table, content_type_for and the page-origin helpers.
 * PageFixture packs a map of paths to file contents into a PageFileTable and can mark chosen
 * records as corrupt. serve_page turns a request URL into a path and looks it up, falling back to
 * /index.html for anything it cannot serve. Its response carries a status, body, content type and
 * the page origin as the allowed origin. content_type_for sniffs the body for HTML before it looks
 * at the extension.
 */
#include "shell/core/page_handler.hpp"

#include <gtest/gtest.h>

#include "support/page_fixture.hpp"
#include "support/page_origin_urls.hpp"

namespace lindvor::shell {
namespace {

const std::string index_html = "<!DOCTYPE html>\n<html><body><div id=\"app\"></div></body></html>\n";
const std::string script = "console.log('lindvor');\n";
const std::string style = "body { margin: 0; }\n";

// Keys are the exact lookup paths, each with a leading slash.
const std::map<std::string, std::string> page_files{
    {"/index.html", index_html},
    {"/assets/index-AbC1.js", script},
    {"/assets/index-XyZ2.css", style},
};

// Copies response bytes into a string so they can be compared with the expected text.
std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

struct ServeCase {
  std::string url;
  std::string body;
  std::string content_type;
};

class page_handler_serves : public testing::TestWithParam<ServeCase> {};

// Every row answers 200 with allow_origin set to the page origin, including rows that fall back to
// index.html.
TEST_P(page_handler_serves, the_file_and_type_for_the_request_url) {
  const test::PageFixture fixture(page_files);
  const auto& [url, body, type] = GetParam();
  const PageResponse response = serve_page(fixture.table(), url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), body);
  EXPECT_EQ(response.content_type, type);
  EXPECT_EQ(response.allow_origin, page_origin);
}

// An empty path, "/" and "/index" all reach index.html, and queries and fragments are dropped. A
// trailing slash, an encoded slash in either case, a backslash or "%5C", doubled slashes and "."
// all reach the same asset. "/logo.svg" falls back to the index body but keeps image/svg+xml,
// because the type comes from the requested path and .svg bodies are not sniffed.
INSTANTIATE_TEST_SUITE_P(
    requests, page_handler_serves,
    testing::Values(
        ServeCase{test::page_url("/"), index_html, "text/html"},
        ServeCase{test::page_url(""), index_html, "text/html"},
        ServeCase{test::page_url("/index.html"), index_html, "text/html"},
        ServeCase{test::page_url("/index"), index_html, "text/html"},
        ServeCase{test::page_url("/index.html?tab=export#top"), index_html, "text/html"},
        ServeCase{test::page_url("/?q=1"), index_html, "text/html"},
        ServeCase{test::page_url("/assets/index-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("/assets/index-AbC1.js?v=2"), script, "text/javascript"},
        ServeCase{test::page_url("/assets/index-AbC1.js/"), script, "text/javascript"},
        ServeCase{test::page_url("/assets%2Findex-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("/assets%2findex-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("/assets\\index-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("/assets%5Cindex-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("//assets//./index-AbC1.js"), script, "text/javascript"},
        ServeCase{test::page_url("/assets/index-XyZ2.css"), style, "text/css"},
        // Letter case matters; ".." stays a component; unknown paths fall back.
        ServeCase{test::page_url("/Assets/index-AbC1.js"), index_html, "text/html"},
        ServeCase{test::page_url("/assets/../assets/index-AbC1.js"), index_html, "text/html"},
        ServeCase{test::page_url("/logo.png"), index_html, "text/html"},
        ServeCase{test::page_url("/logo.svg"), index_html, "image/svg+xml"},
        ServeCase{test::page_url("/data.json"), index_html, "text/html"},
        ServeCase{test::page_url("/%zz%4"), index_html, "text/html"},
        ServeCase{test::page_url("/%FF%FE.js"), index_html, "text/html"},
        ServeCase{test::page_url("/%00"), index_html, "text/html"}));

// An invalid UTF-8 byte in served HTML comes back as the three-byte replacement sequence.
TEST(page_handler, serves_html_with_invalid_utf8_replaced) {
  const test::PageFixture fixture(std::map<std::string, std::string>{{"/index.html", "<html>\xFF</html>"}});
  const PageResponse response = serve_page(fixture.table(), test::page_url("/"));
  EXPECT_EQ(text(response.body), "<html>\xEF\xBF\xBD</html>");
}

// The second fixture argument lists records to corrupt. A corrupt asset is treated as missing and
// gets index.html.
TEST(page_handler, corrupt_record_falls_back_to_the_entry_document) {
  const test::PageFixture fixture(page_files, {"/assets/index-AbC1.js"});
  const PageResponse response = serve_page(fixture.table(), test::page_url("/assets/index-AbC1.js"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), index_html);
  EXPECT_EQ(response.content_type, "text/html");
}

// When index.html itself is corrupt, the fallback has nothing to serve, so the answer is 500 with
// plain text. The message names the decoded request path without its outer slashes, so
// "/missing%20file/" reads "missing file", and a request for "/" names "index.html".
TEST(page_handler, corrupt_entry_document_answers_asset_not_found) {
  const test::PageFixture fixture(page_files, {"/index.html"});
  const PageResponse response = serve_page(fixture.table(), test::page_url("/missing%20file/"));
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(response.allow_origin, page_origin);
  EXPECT_EQ(text(response.body), "asset not found: missing file");

  EXPECT_EQ(text(serve_page(fixture.table(), test::page_url("/")).body), "asset not found: index.html");
}

// lookup matches whole keys exactly. There is no optional leading slash, no prefix or
// trailing-slash match and no case folding, and "/" is not mapped to index.html at this level.
TEST(page_files, lookup_matches_whole_keys_only) {
  const test::PageFixture fixture(page_files);
  const PageFileTable table = fixture.table();
  for (const auto& [path, plain] : page_files) {
    const auto found = table.lookup(path);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(text(*found), plain);
  }
  for (const char* missing : {"/", "index.html", "", "/index.htm", "/index.html/", "/INDEX.HTML"}) {
    EXPECT_FALSE(table.lookup(missing)) << missing;
  }
}

// A valid Brotli stream followed by one extra zero byte makes the record unreadable, so lookup
// finds nothing.
TEST(page_files, trailing_bytes_after_the_stream_count_as_corrupt) {
  auto packed = test::brotli(script);
  packed.push_back(0);
  const PageFileRecord record{"/a.js", packed};
  const PageFileTable table{std::span(&record, 1), {}, {}};
  EXPECT_FALSE(table.lookup("/a.js"));
}

struct TypeCase {
  std::string path;
  std::string body;
  std::string type;
};

class content_type_for_request : public testing::TestWithParam<TypeCase> {};

TEST_P(content_type_for_request, sniffs_html_then_falls_back_to_the_extension) {
  const auto& [path, body, type] = GetParam();
  const Bytes bytes(body.begin(), body.end());
  EXPECT_EQ(content_type_for(path, bytes), type);
}

INSTANTIATE_TEST_SUITE_P(
    rules, content_type_for_request,
    testing::Values(TypeCase{"a.txt", "<p>hi", "text/html"},
                    TypeCase{"a.txt", " \t\r\n\f<HTML lang=da>", "text/html"},
                    TypeCase{"a.css", "<!-- note", "text/html"},
                    TypeCase{"a.js", "<!doctype html>", "text/html"},
                    TypeCase{"a.txt", "<pre>", "text/plain"},
                    TypeCase{"a.json", "<a", "application/json"},
                    TypeCase{"a.js", "<br/>", "text/javascript"},
                    TypeCase{"a.svg", "<html>", "image/svg+xml"},
                    TypeCase{"a.png", "\x89PNG\r\n\x1A\nrest", "image/png"},
                    TypeCase{"a.mjs", "export {}", "text/javascript"},
                    TypeCase{"a.styl", "x", "text/css"},
                    TypeCase{"a.ico", "x", "image/vnd.microsoft.icon"},
                    TypeCase{"a.jsonld", "{}", "application/ld+json"},
                    TypeCase{"a.bin", "x", "application/octet-stream"},
                    TypeCase{"a.JS", "x", "text/html"},
                    TypeCase{"assets/plain", "x", "text/html"},
                    TypeCase{"a.webp", "", "text/html"}));

// "index.html" opens the origin root, and any other name becomes its own path under the origin.
TEST(page_origin, start_url_opens_the_root_for_index_html) {
  EXPECT_EQ(start_url("index.html"), test::page_url("/"));
  EXPECT_EQ(start_url("other.html"), test::page_url("/other.html"));
}

// The origin with an empty path is not local. A slash must follow the origin, which is why a host
// suffix such as ".evil.example" cannot pass.
TEST(page_origin, only_urls_under_the_origin_are_local) {
  EXPECT_TRUE(is_page_origin_url(test::page_url("/")));
  EXPECT_TRUE(is_page_origin_url(test::page_url("/index.html?x")));
  EXPECT_FALSE(is_page_origin_url(test::page_url("")));
  EXPECT_FALSE(is_page_origin_url(test::page_url(".evil.example/")));
  EXPECT_FALSE(is_page_origin_url("http://localhost/"));
  EXPECT_FALSE(is_page_origin_url(""));
}

}  // namespace
}  // namespace lindvor::shell
