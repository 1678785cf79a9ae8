/*
 * Tests the transport layer between the web view and the router. decode_invoke turns a
 * TransportRequest and the expected launch key into a DroppedCall, an InvokeRequest or an
 * InvokeError. add_request_header normalises header names, and encode_answer turns each answer
 * form into a status, a content type and a body. bridge_start_script is checked for its text and
 * then run in Node against three fake frames. The tests cover key matching, command and header
 * decoding, local and remote origins, the JSON depth and body size limits, empty bodies, and
 * invalid UTF-8 in answers.
 */
#include "shell/core/bridge_transport.hpp"

#include <gtest/gtest.h>

#include "support/node_script.hpp"
#include "support/page_origin_urls.hpp"

namespace lindvor::shell {
namespace {

const std::string key(64, 'a');

// page_url defaults to the root of the app's own page, so a call counts as coming from the local
// page unless a test gives another page.
TransportRequest call_to(std::string url, std::map<std::string, std::string> headers, std::string body,
                         std::string page_url = test::page_url("/")) {
  static std::vector<std::string> keep;  // string_views in the request point here
  keep.push_back(std::move(url));
  const std::string_view url_view = keep.back();
  keep.push_back(std::move(page_url));
  return {url_view, keep.back(), std::move(headers), Bytes(body.begin(), body.end())};
}

std::map<std::string, std::string> keyed(std::map<std::string, std::string> headers = {}) {
  // emplace leaves an existing key header in place, so a test can still supply its own key.
  headers.emplace("lindvor-invoke-key", key);
  return headers;
}

TEST(bridge_transport, drops_calls_without_the_launch_key) {
  const std::string url = test::page_url("/__lindvor/invoke/fetch_ics");
  // Missing header: dropped.
  EXPECT_TRUE(std::holds_alternative<DroppedCall>(decode_invoke(call_to(url, {}, "{}"), key)));
  // Same length, different content: dropped.
  EXPECT_TRUE(std::holds_alternative<DroppedCall>(
      decode_invoke(call_to(url, {{"lindvor-invoke-key", std::string(64, 'b')}}, "{}"), key)));
  // The right key with one extra character is dropped, so a matching prefix is not enough.
  EXPECT_TRUE(std::holds_alternative<DroppedCall>(
      decode_invoke(call_to(url, {{"lindvor-invoke-key", key + "a"}}, "{}"), key)));
  // An empty key header is dropped even when the expected key is also empty.
  EXPECT_TRUE(std::holds_alternative<DroppedCall>(
      decode_invoke(call_to(url, {{"lindvor-invoke-key", ""}}, "{}"), "")));
}

TEST(bridge_transport, decodes_command_json_body_and_headers) {
  // The command is percent-decoded from the last path segment: plugin%3Adialog%7Cmessage gives
  // plugin:dialog|message. The key and content-type headers are left out of request.headers. The
  // path header is kept as sent, without decoding.
  auto decoded = decode_invoke(
      call_to(test::page_url("/__lindvor/invoke/plugin%3Adialog%7Cmessage"),
              keyed({{"content-type", "application/json"}, {"path", "%2Ftmp%2Fa"}}), R"({"message":"Hej"})"),
      key);
  const auto& request = std::get<InvokeRequest>(decoded);
  EXPECT_EQ(request.command, "plugin:dialog|message");
  EXPECT_EQ(std::get<nlohmann::json>(request.body), (nlohmann::json{{"message", "Hej"}}));
  EXPECT_EQ(request.headers, (std::map<std::string, std::string>{{"path", "%2Ftmp%2Fa"}}));
  EXPECT_EQ(request.origin.kind, OriginKind::local);
}

// Names are lower-cased only in their ASCII letters, so the UTF-8 bytes of "Æ-æ" stay as they are.
// Repeats are joined with ", " in arrival order: X-Extra "a" then x-EXTRA "b" give "a, b".
TEST(bridge_transport, request_headers_are_kept_by_lower_case_name_with_repeats_joined) {
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"Content-Type", "application/json"}, {"X-Extra", "a"}, {"x-EXTRA", "b"}, {"\xC3\x86-\xC3\xA6", "c"}}) {
    add_request_header(headers, name, value);
  }
  EXPECT_EQ(headers, (std::map<std::string, std::string>{
                         {"content-type", "application/json"}, {"x-extra", "a, b"}, {"\xC3\x86-\xC3\xA6", "c"}}));
}

// With an octet-stream content type the body is kept as raw bytes and never parsed, even when it
// starts with an invalid UTF-8 byte.
TEST(bridge_transport, keeps_raw_bytes_as_bytes) {
  auto decoded = decode_invoke(call_to(test::page_url("/__lindvor/invoke/plugin%3Afs%7Cwrite_text_file"),
                                       keyed({{"content-type", "application/octet-stream"}}), "\xFF{not json"),
                               key);
  const auto& request = std::get<InvokeRequest>(decoded);
  EXPECT_EQ(std::get<Bytes>(request.body), (Bytes{0xFF, '{', 'n', 'o', 't', ' ', 'j', 's', 'o', 'n'}));
}

TEST(bridge_transport, remote_page_is_a_remote_origin) {
  // A call from any page other than the app's own is remote, and origin.url carries that page's
  // URL.
  auto decoded = decode_invoke(call_to(test::page_url("/__lindvor/invoke/fetch_ics"),
                                       keyed({{"content-type", "application/json"}}), "{}",
                                       "https://lindvor.localhost.example/"),
                               key);
  const auto& request = std::get<InvokeRequest>(decoded);
  EXPECT_EQ(request.origin.kind, OriginKind::remote);
  EXPECT_EQ(request.origin.url, "https://lindvor.localhost.example/");
}

TEST(bridge_transport, unreadable_calls_answer_an_error) {
  // A truncated JSON body is an error, not a dropped call.
  auto bad_json = decode_invoke(call_to(test::page_url("/__lindvor/invoke/fetch_ics"),
                                        keyed({{"content-type", "application/json"}}), "{\"url\":"),
                                key);
  EXPECT_EQ(std::get<InvokeError>(bad_json).text, "invalid JSON in invoke body");
  // A keyed call to a path outside the invoke prefix is answered with an error instead of being
  // routed.
  auto bad_path = decode_invoke(call_to(test::page_url("/index.html"), keyed(), "{}"), key);
  EXPECT_EQ(std::get<InvokeError>(bad_path).text, "unexpected invoke path");
}

// For example, nested(2, "[", "]") gives "[[0]]".
std::string nested(int levels, std::string_view open, std::string_view close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += "0";
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(bridge_transport, refuses_json_nested_deeper_than_64_levels) {
  const std::string quoted_brackets = "\"" + std::string(100, '[') + "\\\"{{\"";
  // Limit rows first. Sixty-four arrays pass and sixty-five fail. In the object rows the outer
  // {"url": counts as one level, so 1 + 63 = 64 passes and 1 + 64 = 65 fails. The inserted
  // {"x":[]} sits only three levels deep, so the row's depth stays 63 however many containers it
  // has. Brackets inside quoted strings are not counted. Very deep input and input that is never
  // closed are both refused.
  const std::vector<std::pair<std::string, bool>> rows = {
      {nested(64, "[", "]"), true},
      {nested(65, "[", "]"), false},
      {"{\"url\":" + nested(63, "{\"a\":", "}") + "}", true},
      {"{\"url\":" + nested(64, "{\"a\":", "}") + "}", false},
      {nested(63, "[", "]").replace(1, 0, "{\"x\":[]},"), true},  // depth, not count, is judged
      {"[" + quoted_brackets + "," + quoted_brackets + "]", true},  // brackets in texts are text
      {nested(150000, "[", "]"), false},
      {nested(150000, "{\"a\":", "}"), false},
      {std::string(150000, '['), false},  // never closed
  };
  for (const auto& [body, accepted] : rows) {
    auto decoded = decode_invoke(call_to(test::page_url("/__lindvor/invoke/fetch_ics"),
                                         keyed({{"content-type", "application/json"}}), body),
                                 key);
    if (accepted) {
      // Accepted rows must round-trip exactly through dump(), which these bodies can do because
      // they contain no whitespace.
      EXPECT_EQ(std::get<nlohmann::json>(std::get<InvokeRequest>(decoded).body).dump(), body) << body.substr(0, 80);
    } else {
      ASSERT_TRUE(std::holds_alternative<InvokeError>(decoded)) << body.substr(0, 80);
      EXPECT_EQ(std::get<InvokeError>(decoded).text, "invalid JSON in invoke body");
    }
  }
}

// A body of one byte over max_invoke_body is refused whatever its content type, and the error text
// is the JSON one even for raw bytes. A body of exactly max_invoke_body is kept.
TEST(bridge_transport, refuses_a_body_over_128_mib) {
  const auto decode_body = [](Bytes body, std::string content_type) {
    return decode_invoke({test::page_url("/__lindvor/invoke/plugin%3Afs%7Cwrite_text_file"), test::page_url("/"),
                          keyed({{"content-type", std::move(content_type)}}), std::move(body)},
                         key);
  };
  auto over = decode_body(Bytes(max_invoke_body + 1, '1'), "application/octet-stream");
  EXPECT_EQ(std::get<InvokeError>(over).text, "invalid JSON in invoke body");
  auto over_json = decode_body(Bytes(max_invoke_body + 1, '1'), "application/json");
  EXPECT_EQ(std::get<InvokeError>(over_json).text, "invalid JSON in invoke body");
  auto at_cap = decode_body(Bytes(max_invoke_body, '1'), "application/octet-stream");
  EXPECT_EQ(std::get<Bytes>(std::get<InvokeRequest>(at_cap).body).size(), max_invoke_body);
}

// This body is within the size cap but nested far past the depth limit, so it is refused as
// invalid JSON.
TEST(bridge_transport, refuses_the_largest_body_of_brackets) {
  auto decoded = decode_invoke({test::page_url("/__lindvor/invoke/fetch_ics"), test::page_url("/"),
                                keyed({{"content-type", "application/json"}}), Bytes(max_invoke_body, '[')},
                               key);
  ASSERT_TRUE(std::holds_alternative<InvokeError>(decoded));
  EXPECT_EQ(std::get<InvokeError>(decoded).text, "invalid JSON in invoke body");
}

// An empty body under a JSON content type decodes to null rather than to an error.
TEST(bridge_transport, empty_json_body_is_null) {
  auto decoded = decode_invoke(call_to(test::page_url("/__lindvor/invoke/x"),
                                       keyed({{"content-type", "application/json"}}), ""),
                               key);
  EXPECT_TRUE(std::get<nlohmann::json>(std::get<InvokeRequest>(decoded).body).is_null());
}

TEST(bridge_transport, encodes_each_answer_form) {
  // JSON answers are sent as their dump, with status 200.
  const auto json = encode_answer(nlohmann::json("/tmp/a b.ics"));
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.content_type, "application/json");
  EXPECT_EQ(std::string(json.body.begin(), json.body.end()), "\"/tmp/a b.ics\"");

  // Byte answers are sent unchanged, with status 200.
  const auto bytes = encode_answer(Bytes{0, 1, 255});
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, (Bytes{0, 1, 255}));

  // Errors are sent with status 400, and the body is the plain error text.
  const auto error = encode_answer(InvokeError{"Command nope not found"});
  EXPECT_EQ(error.status, 400);
  EXPECT_EQ(std::string(error.body.begin(), error.body.end()), "Command nope not found");
}

TEST(bridge_transport, json_answer_with_invalid_utf8_does_not_throw) {
  // The invalid byte FF is replaced by U+FFFD (EF BF BD) in the output instead of making the dump
  // throw.
  const auto answer = encode_answer(nlohmann::json(std::string("a\xFF")));
  EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "\"a\xEF\xBF\xBD\"");
}

TEST(bridge_transport, start_script_carries_the_key_then_the_set_scripts) {
  // The key appears as a quoted JavaScript string, the invoke base URL appears quoted, and the
  // bridge is defined before the extra script is appended.
  const std::string script = bridge_start_script(key, "window.setScript = 1;");
  EXPECT_NE(script.find('"' + key + '"'), std::string::npos);
  EXPECT_NE(script.find('"' + test::page_url("/__lindvor/invoke/") + '"'), std::string::npos);
  EXPECT_LT(script.find("__lindvorBridge"), script.find("window.setScript = 1;"));
}

// The start script in three frames made for it: the page origin's top frame, an inner
// frame of that origin, and the top frame of another origin. A frame that got the
// bridge makes one call through it. Prints, as JSON, what each frame got.
constexpr std::string_view frames_harness = R"js(
import vm from 'node:vm';

async function runIn(origin, isTop) {
  const sent = [];
  const frame = {
    location: { origin },
    Headers,
    Response,
    fetch: async (url, init) => {
      sent.push({ url, key: init.headers['lindvor-invoke-key'] });
      return new Response('"pong"', { headers: { 'Content-Type': 'application/json' } });
    },
  };
  frame.window = frame;
  frame.top = isTop ? frame : {};
  vm.createContext(frame);
  vm.runInContext(script, frame);
  const report = { bridge: typeof frame.__lindvorBridge, setScript: frame.setScript ?? null };
  if (frame.__lindvorBridge) {
    report.answer = await frame.__lindvorBridge.invoke('fetch_ics', { url: 'x' });
    report.sent = sent;
  }
  return report;
}

console.log(JSON.stringify({
  top: await runIn(pageOrigin, true),
  inner: await runIn(pageOrigin, false),
  other: await runIn('https://evil.example', true),
}));
)js";

TEST(bridge_transport, start_script_installs_only_in_the_page_origins_top_frame) {
  // The script is held as a JSON string so that dump() yields a valid JavaScript string literal to
  // embed. page_origin goes in the same way.
  const nlohmann::json script = bridge_start_script(key, "window.setScript = 1;");
  const std::string output = test::run_in_node("const script = " + script.dump() + ";\nconst pageOrigin = " +
                                               nlohmann::json(page_origin).dump() + ";\n" +
                                               std::string(frames_harness));
  if (output == "<no node>") GTEST_SKIP() << "node is not installed";
  // Parsing without exceptions gives a discarded value on bad output, which the next assertion
  // then prints.
  const auto frames = nlohmann::json::parse(output, nullptr, false);
  ASSERT_FALSE(frames.is_discarded()) << output;
  const nlohmann::json sent{{{"url", test::page_url("/__lindvor/invoke/fetch_ics")}, {"key", key}}};
  // Only the page origin's top frame gets the bridge and runs the extra script. Its one call goes
  // to the invoke URL with the launch key and gets back the parsed answer.
  EXPECT_EQ(frames["top"],
            (nlohmann::json{{"bridge", "object"}, {"setScript", 1}, {"answer", "pong"}, {"sent", sent}}));
  for (const char* frame : {"inner", "other"}) {
    // An inner frame of the same origin, and the top frame of another origin, get neither the
    // bridge nor the extra script.
    EXPECT_EQ(frames[frame], (nlohmann::json{{"bridge", "undefined"}, {"setScript", nullptr}})) << frame;
  }
}

}  // namespace
}  // namespace lindvor::shell
