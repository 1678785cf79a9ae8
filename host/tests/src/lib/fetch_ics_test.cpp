#include "src/lib/fetch_ics.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/lib/ca_bundle.hpp"
#include "tests/support/environment.hpp"
#include "tests/support/local_server.hpp"
#include "tests/support/test_certificates.hpp"

namespace lindvor::host {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::LocalServer;
using test::RawTcpServer;
using test::TestCertificates;
using test::UnansweredListener;

std::string body_of(const FetchResult& result) {
  if (const auto* failure = std::get_if<FetchFailure>(&result)) return "<failure: " + failure->text + ">";
  return std::get<std::string>(result);
}

std::string failure_of(const FetchResult& result) {
  if (const auto* failure = std::get_if<FetchFailure>(&result)) return failure->text;
  return "<success: " + std::get<std::string>(result) + ">";
}

// An expected text from a table, with "<url>" in it standing for the URL of a test server.
std::string with_url(std::string text, const std::string& url) {
  if (const auto at = text.find("<url>"); at != std::string::npos) text.replace(at, 5, url);
  return text;
}

// Sets and unsets variables for one test and puts every touched one back afterwards.
class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
  ~EnvironmentGuard() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        test::set_variable(name, *value);
      } else {
        test::unset_variable(name);
      }
    }
  }
  void set(const std::string& name, const std::string& value) {
    save(name);
    test::set_variable(name, value);
  }
  void unset(const std::string& name) {
    save(name);
    test::unset_variable(name);
  }

 private:
  void save(const std::string& name) {
    if (m_saved.count(name) != 0) return;
    const char* value = std::getenv(name.c_str());
    m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> m_saved;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
  LocalServer server;
  server.start();
  return server.port();
}

// Every test starts without proxy variables, whatever the machine has set.
class fetch_ics_call : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                             "all_proxy", "NO_PROXY", "no_proxy", "REQUEST_METHOD"}) {
      environment.unset(name);
    }
  }
  EnvironmentGuard environment;
};

// ---------------------------------------------------------------- statuses

struct StatusCase {
  int status;
  std::string body;
  std::string expected;  // the body, or the failure text
};

class fetch_ics_status : public fetch_ics_call, public testing::WithParamInterface<StatusCase> {};

TEST_P(fetch_ics_status, answers_2xx_body_and_refuses_others) {
  const auto& param = GetParam();
  LocalServer server;
  server.server().Get("/feed.ics", [&](const httplib::Request&, httplib::Response& response) {
    response.status = param.status;
    if (!param.body.empty()) response.set_content(param.body, "text/calendar");
  });
  server.start();
  const auto result = fetch_ics(server.url("/feed.ics"));
  if (param.status >= 200 && param.status <= 299) {
    EXPECT_EQ(body_of(result), param.expected);
  } else {
    EXPECT_EQ(failure_of(result), param.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_status,
    testing::Values(StatusCase{200, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
                    StatusCase{204, "", ""}, StatusCase{206, "del", "del"},
                    StatusCase{404, "Ikke fundet", "HTTP-fejl: 404"}, StatusCase{500, "", "HTTP-fejl: 500"},
                    StatusCase{302, "", "HTTP-fejl: 302"},  // a redirect without a Location
                    StatusCase{304, "", "HTTP-fejl: 304"}));

TEST_F(fetch_ics_call, http_error_stops_before_reading_the_body) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<bool> body_finished{false};
  LocalServer server;
  server.server().Get("/missing", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
      sink.write("first part ", 11);
      std::unique_lock lock(mutex);
      released.wait_for(lock, 5s, [&] { return release; });
      sink.done();
      body_finished = true;
      return true;
    });
  });
  server.start();

  const auto result = fetch_ics(server.url("/missing"));
  EXPECT_EQ(failure_of(result), "HTTP-fejl: 404");
  EXPECT_FALSE(body_finished) << "the download waited for the body of a 404";
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
}

TEST_F(fetch_ics_call, redirect_with_unusable_target_reports_its_own_status) {
  LocalServer server;
  server.server().Get("/bad", [](const httplib::Request&, httplib::Response& response) {
    response.status = 301;
    response.set_header("Location", "http://[::1/feed.ics");
  });
  server.start();
  EXPECT_EQ(failure_of(fetch_ics(server.url("/bad"))), "HTTP-fejl: 301");
}

// ---------------------------------------------------------------- redirects

TEST_F(fetch_ics_call, follows_ten_redirects_and_refuses_the_eleventh) {
  LocalServer server;
  server.server().Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    const int left = std::stoi(request.matches[1]);
    if (left == 0) {
      response.set_content("BEGIN:VCALENDAR", "text/calendar");
    } else {
      // Alternating kinds of redirect, relative targets included.
      response.set_redirect("/hop/" + std::to_string(left - 1), left % 2 == 0 ? 302 : 307);
    }
  });
  server.start();

  EXPECT_EQ(body_of(fetch_ics(server.url("/hop/10"))), "BEGIN:VCALENDAR");
  EXPECT_EQ(failure_of(fetch_ics(server.url("/hop/11"))),
            "error following redirect for url (" + server.url("/hop/11") + ")");
}

// ---------------------------------------------------------------- body decoding

struct BodyCase {
  std::string name;
  std::string bytes;
  std::string content_encoding;
  std::string expected;
};

class fetch_ics_body : public fetch_ics_call, public testing::WithParamInterface<BodyCase> {};

TEST_P(fetch_ics_body, reads_bytes_as_lossy_utf8_and_never_decodes_them) {
  const auto& param = GetParam();
  LocalServer server;
  server.server().Get("/feed.ics", [&](const httplib::Request&, httplib::Response& response) {
    if (!param.content_encoding.empty()) response.set_header("Content-Encoding", param.content_encoding);
    response.set_content(param.bytes, "text/calendar; charset=ISO-8859-1");
  });
  server.start();
  EXPECT_EQ(body_of(fetch_ics(server.url("/feed.ics"))), param.expected);
}

// The first bytes of "BEGIN:VCALENDAR" compressed by gzip.
const std::string gzip_bytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x73\x72\x75\xf7\xf4\xb3"s);

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_body,
    testing::Values(
        BodyCase{"latin1_despite_charset", "SUMMARY:Vagt p\xE5 S\xF8nderborg \xC6", "",
                 "SUMMARY:Vagt p\uFFFD S\uFFFDnderborg \uFFFD"},
        BodyCase{"utf8_unchanged", "SUMMARY:Vagt p\u00E5 S\u00F8nderborg", "", "SUMMARY:Vagt p\u00E5 S\u00F8nderborg"},
        BodyCase{"bom_kept", "\xEF\xBB\xBF" "BEGIN:VCALENDAR", "", "\uFEFF" "BEGIN:VCALENDAR"},
        BodyCase{"maximal_subparts", "a\xF0\x9F\x98" "b\xED\xA0\x80" "c", "", "a\uFFFD" "b\uFFFD\uFFFD\uFFFD" "c"},
        BodyCase{"gzip_left_compressed", gzip_bytes, "gzip",
                 "\x1f\uFFFD\x08\x00\x00\x00\x00\x00\x00\x03sru\uFFFD\uFFFD\uFFFD"s}),
    [](const testing::TestParamInfo<BodyCase>& c) { return c.param.name; });

// ---------------------------------------------------------------- request and credentials

TEST_F(fetch_ics_call, sends_its_headers_and_url_credentials_as_basic_authorization) {
  httplib::Headers seen;
  std::string seen_target;
  LocalServer server;
  server.server().Get("/feed.ics", [&](const httplib::Request& request, httplib::Response& response) {
    seen = request.headers;
    seen_target = request.target;
    response.set_content("ok", "text/plain");
  });
  server.start();

  const auto url = "http://anna:hemmelig%20ord@127.0.0.1:" + std::to_string(server.port()) + "/feed.ics?uge=1#top";
  ASSERT_EQ(body_of(fetch_ics(url)), "ok");
  EXPECT_EQ(seen_target, "/feed.ics?uge=1");
  EXPECT_EQ(seen.count("User-Agent"), 1U);
  EXPECT_EQ(seen.find("User-Agent")->second, "Tarvesk Lindvor/0.1");
  ASSERT_EQ(seen.count("Accept"), 1U);
  EXPECT_EQ(seen.find("Accept")->second, "text/calendar, application/octet-stream, text/plain");
  EXPECT_EQ(seen.count("Accept-Encoding"), 0U);
  EXPECT_EQ(seen.count("Cookie"), 0U);
  ASSERT_EQ(seen.count("Authorization"), 1U);
  // base64("anna:hemmelig ord")
  EXPECT_EQ(seen.find("Authorization")->second, "Basic YW5uYTpoZW1tZWxpZyBvcmQ=");
}

TEST_F(fetch_ics_call, sends_no_authorization_without_credentials) {
  bool authorization = true;
  LocalServer server;
  server.server().Get("/", [&](const httplib::Request& request, httplib::Response& response) {
    authorization = request.has_header("Authorization");
    response.set_content("ok", "text/plain");
  });
  server.start();
  ASSERT_EQ(body_of(fetch_ics(server.url("/"))), "ok");
  EXPECT_FALSE(authorization);
}

// ---------------------------------------------------------------- failures before and while sending

struct UrlFailureCase {
  std::string url;
  std::string expected;
};

class fetch_ics_url : public fetch_ics_call, public testing::WithParamInterface<UrlFailureCase> {};

TEST_P(fetch_ics_url, refuses_what_it_cannot_request) {
  EXPECT_EQ(failure_of(fetch_ics(GetParam().url)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_url,
    testing::Values(UrlFailureCase{"webcal://Example.com/vagter.ics", "builder error for url (webcal://Example.com/vagter.ics)"},
                    UrlFailureCase{"webcal://anna:pw@example.com/v.ics", "builder error for url (webcal://example.com/v.ics)"},
                    UrlFailureCase{" \twebcal://Example.com/vagt\tplan 2.ics\n", "builder error for url (webcal://Example.com/vagtplan%202.ics)"},
                    UrlFailureCase{"example.com/feed.ics", "builder error"},
                    UrlFailureCase{"", "builder error"},
                    UrlFailureCase{"http://", "builder error"},
                    UrlFailureCase{"http://exa mple.com/", "builder error"},
                    UrlFailureCase{"https://k\xC3\xA4rvolt.dk%00.evil.example/", "builder error"},
                    UrlFailureCase{"mailto:vagt@example.com", "builder error for url (mailto:vagt@example.com)"},
                    UrlFailureCase{"file:///tmp/vagter.ics", "builder error for url (file:///tmp/vagter.ics)"}));

TEST_F(fetch_ics_call, connection_refused_names_the_url_without_credentials) {
  const auto port = std::to_string(closed_port());
  EXPECT_EQ(failure_of(fetch_ics("  HTTP://anna:hemmelig@127.0.0.1:" + port + "\n")),
            "error sending request for url (http://127.0.0.1:" + port + "/)");
}

struct RawCase {
  std::string name;
  std::string answer;  // bytes the server sends after the request head, then it closes
  bool names_url;      // whether the failure text carries the URL suffix
  std::string text;
};

class fetch_ics_raw : public fetch_ics_call, public testing::WithParamInterface<RawCase> {};

TEST_P(fetch_ics_raw, tells_a_broken_head_from_a_broken_body) {
  const auto& param = GetParam();
  RawTcpServer server([&](int fd, const std::atomic<bool>&) {
    RawTcpServer::read_request_head(fd);
    RawTcpServer::send_all(fd, param.answer);
    test::net::shutdown_both(fd);
  });
  const auto expected = param.names_url ? param.text + " for url (" + server.url("/x") + ")" : param.text;
  EXPECT_EQ(failure_of(fetch_ics(server.url("/x"))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_raw,
    testing::Values(RawCase{"no_answer", "", true, "error sending request"},
                    RawCase{"half_a_head", "HTTP/1.1 200 OK\r\nContent-Len", true, "error sending request"},
                    RawCase{"half_a_404_head", "HTTP/1.1 404 Not Fo", true, "error sending request"},
                    RawCase{"not_http", "SSH-2.0-OpenSSH\r\n", true, "error sending request"},
                    // libcurl reads these status lines as a 200
                    RawCase{"no_version", "HTTP/x 404\r\nContent-Length: 2\r\n\r\nok", true,
                            "error sending request"},
                    RawCase{"lower_case", "http/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nok", true,
                            "error sending request"},
                    RawCase{"after_interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/x 200\r\nContent-Length: 2\r\n\r\nok",
                            true, "error sending request"},
                    // and this one as HTTP/2, which was never asked for
                    RawCase{"version_2", "HTTP/2 200\r\nContent-Length: 2\r\n\r\nok", true, "error sending request"},
                    RawCase{"short_body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nBEGIN:", false,
                            "error decoding response body"},
                    RawCase{"broken_chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
                            "error decoding response body"}),
    [](const testing::TestParamInfo<RawCase>& c) { return c.param.name; });

TEST_F(fetch_ics_call, takes_every_well_formed_status_line) {
  for (const std::string answer : {"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok",
                                   "HTTP/1.0 203 Non-Authoritative Information\r\nContent-Length: 2\r\n\r\nok",
                                   "HTTP/1.1 200 OK\nContent-Length: 2\n\nok",
                                   "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nok",
                                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Sum: 1\r\n\r\n"}) {
    RawTcpServer server([&](int fd, const std::atomic<bool>&) {
      RawTcpServer::read_request_head(fd);
      RawTcpServer::send_all(fd, answer);
    });
    EXPECT_EQ(body_of(fetch_ics(server.url("/x"))), "ok") << answer;
  }
}

// Answers each request with the bytes given for its target, then closes.
RawTcpServer::Handler answer_by_target(std::map<std::string, std::string> answers) {
  return [answers = std::move(answers)](int fd, const std::atomic<bool>&) {
    const auto found = answers.find(RawTcpServer::read_request_head(fd));
    if (found != answers.end()) RawTcpServer::send_all(fd, found->second);
    test::net::shutdown_both(fd);
  };
}

struct HeadEndCase {
  std::string name;
  std::string answer;      // to the request for /x
  std::string redirected;  // to the request for /ok
  std::string expected;    // as body_of() gives it; "<url>" stands for the URL of /x
};

class fetch_ics_head_end : public fetch_ics_call, public testing::WithParamInterface<HeadEndCase> {};

// libcurl ends a head at any line that begins with CR, whatever else is on that line; it
// also stops reading one where the connection closes or a line begins with NUL, and follows
// the Location it has seen. The status line of every response after it must be checked
// all the same.
TEST_P(fetch_ics_head_end, ends_a_head_where_libcurl_does) {
  const auto& param = GetParam();
  RawTcpServer server(answer_by_target({{"/x", param.answer}, {"/ok", param.redirected}}));
  EXPECT_EQ(body_of(fetch_ics(server.url("/x"))), with_url(param.expected, server.url("/x")));
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_head_end,
    testing::Values(
        HeadEndCase{"bad_status_line_after_a_redirect",
                    "HTTP/1.1 302 F\r\nLocation: /ok\r\nContent-Length: 0\r\n\rX\n",
                    "HTTP/1.1 200) OK\r\nContent-Length: 2\r\n\r\nok", "<failure: error sending request for url (<url>)>"},
        HeadEndCase{"bad_status_line_after_an_interim",
                    "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\rX\nHTTP/1.1 200) OK\r\nContent-Length: 2\r\n\r\nok",
                    "", "<failure: error sending request for url (<url>)>"},
        HeadEndCase{"bad_status_line_after_a_redirect_cut_by_close", "HTTP/1.1 302 F\r\nLocation: /ok\r\n",
                    "HTTP/x\r\n\r\nfinal", "<failure: error sending request for url (<url>)>"},
        HeadEndCase{"bad_status_line_after_a_redirect_cut_by_nul", "HTTP/1.1 302 F\r\nLocation: /ok\r\n\0X: 1\r\n\r\n"s,
                    "HTTP/1.1 200x\r\nContent-Length: 5\r\n\r\nfinal", "<failure: error sending request for url (<url>)>"},
        HeadEndCase{"not_found", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\rX\nno", "",
                    "<failure: HTTP-fejl: 404>"},
        // libcurl takes an unrequested 101 as the final response
        HeadEndCase{"switching_protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\nok", "",
                    "<failure: HTTP-fejl: 101>"},
        HeadEndCase{"ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\r\nok", "", "ok"},
        HeadEndCase{"ok_after_a_redirect", "HTTP/1.1 302 F\r\nLocation: /ok\r\nContent-Length: 0\r\n\rX\n",
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\rX\nok", "ok"},
        HeadEndCase{"ok_after_a_redirect_cut_by_close", "HTTP/1.1 302 F\r\nLocation: /ok\r\n",
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"}),
    [](const testing::TestParamInfo<HeadEndCase>& c) { return c.param.name; });

TEST_F(fetch_ics_call, silent_server_does_not_hold_up_another_download) {
  RawTcpServer silent([](int fd, const std::atomic<bool>& stopping) {
    RawTcpServer::read_request_head(fd);
    while (!stopping) std::this_thread::sleep_for(5ms);
  });
  LocalServer answering;
  answering.server().Get("/feed.ics", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("svar", "text/calendar");
  });
  answering.start();

  auto waiting = std::async(std::launch::async, [&] { return fetch_ics(silent.url("/feed.ics")); });
  while (silent.accepted() == 0) std::this_thread::sleep_for(1ms);

  EXPECT_EQ(body_of(fetch_ics(answering.url("/feed.ics"))), "svar");
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "the silent call gave up by itself";

  silent.stop();  // ends the waiting call long before its stall time-out would
  EXPECT_EQ(failure_of(waiting.get()), "error sending request for url (" + silent.url("/feed.ics") + ")");
}

// ---------------------------------------------------------------- time-outs and size

// Sleeps for `time` unless the server stops first; tells whether it may go on.
bool pause(const std::atomic<bool>& stopping, std::chrono::milliseconds time) {
  for (auto left = time; left > 0ms; left -= 5ms) {
    if (stopping) return false;
    std::this_thread::sleep_for(5ms);
  }
  return !stopping;
}

void stay_silent(int, const std::atomic<bool>& stopping) { pause(stopping, 1h); }

// The defaults, but one limit shortened so that a test takes seconds.
FetchOptions with_connect_timeout(std::chrono::milliseconds limit) {
  FetchOptions options;
  options.connect_timeout = limit;
  return options;
}
FetchOptions with_stall_timeout(std::chrono::seconds limit) {
  FetchOptions options;
  options.stall_timeout = limit;
  return options;
}
FetchOptions with_total_timeout(std::chrono::milliseconds limit) {
  FetchOptions options;
  options.total_timeout = limit;
  return options;
}

// The download must give up by itself after `limit`, with the time-out's text. Should it
// wait far longer, stopping the server ends it, so the test fails instead of hanging.
template <typename Server>
void expect_gives_up(Server& server, const std::string& url, const FetchOptions& options,
                     std::chrono::milliseconds limit) {
  SCOPED_TRACE(url);
  const auto start = std::chrono::steady_clock::now();
  auto download = std::async(std::launch::async, [&] { return fetch_ics(url, options); });
  if (download.wait_for(limit + 8s) != std::future_status::ready) {
    ADD_FAILURE() << "still waiting long after the limit of " << limit.count() << " ms";
    server.stop();
  }
  const auto result = download.get();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(failure_of(result), "error sending request for url (" + url + ")");
  EXPECT_GE(took, limit - 50ms) << "gave up before the limit";
}

TEST_F(fetch_ics_call, gives_up_a_connection_that_is_never_answered) {
  UnansweredListener unanswered;
  expect_gives_up(unanswered, "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/feed.ics",
                  with_connect_timeout(500ms), 500ms);
}

TEST_F(fetch_ics_call, gives_up_a_tls_handshake_that_is_never_answered) {
  RawTcpServer silent(stay_silent);
  expect_gives_up(silent, "https://127.0.0.1:" + std::to_string(silent.port()) + "/feed.ics",
                  with_connect_timeout(500ms), 500ms);
}

struct StallCase {
  std::string name;
  std::string first;                 // sent at once after the request head
  std::optional<char> now_and_then;  // then one such byte every 1.5 s, less than a byte a second
};

class fetch_ics_stall : public fetch_ics_call, public testing::WithParamInterface<StallCase> {};

TEST_P(fetch_ics_stall, gives_up_when_less_than_a_byte_a_second_arrives) {
  const auto& param = GetParam();
  RawTcpServer server([&](int fd, const std::atomic<bool>& stopping) {
    RawTcpServer::read_request_head(fd);
    RawTcpServer::send_all(fd, param.first);
    while (pause(stopping, 1500ms)) {
      if (param.now_and_then) RawTcpServer::send_all(fd, std::string(1, *param.now_and_then));
    }
  });
  expect_gives_up(server, server.url("/feed.ics"), with_stall_timeout(3s), 3s);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_stall,
    testing::Values(StallCase{"silent", "", std::nullopt},
                    StallCase{"head_dripping", "HTTP/1.1 200 OK\r\nX-Vent: ", 'a'},
                    StallCase{"body_dripping", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 'x'}),
    [](const testing::TestParamInfo<StallCase>& c) { return c.param.name; });

TEST_F(fetch_ics_call, a_slow_but_steady_body_is_read_to_its_end) {
  RawTcpServer server([](int fd, const std::atomic<bool>& stopping) {
    RawTcpServer::read_request_head(fd);
    RawTcpServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n");
    for (int i = 0; i < 16 && pause(stopping, 250ms); ++i) RawTcpServer::send_all(fd, "x");
  });
  // Four bytes a second for four seconds: slow, but never below a byte a second.
  EXPECT_EQ(body_of(fetch_ics(server.url("/feed.ics"), with_stall_timeout(2s))), std::string(16, 'x'));
}

constexpr std::size_t mib = 1024 * 1024;
constexpr std::size_t cap = 64 * mib;

// Answers `size` bytes of 'x', with a Content-Length or chunked. A body of more than four
// times the cap is cut off there, so that a download that reads on past the cap ends with
// a broken body instead of running for ever.
void send_body(httplib::Response& response, std::size_t size, bool length_declared) {
  const auto provide = [size](std::size_t offset, httplib::DataSink& sink) {
    static const std::string chunk(mib, 'x');
    if (offset >= 4 * cap && offset < size) return false;
    if (offset < size) return sink.write(chunk.data(), std::min(chunk.size(), size - offset));
    sink.done();
    return true;
  };
  if (length_declared) {
    response.set_content_provider(size, "text/calendar",
                                  [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    return provide(offset, sink);
                                  });
  } else {
    response.set_chunked_content_provider("text/calendar", provide);
  }
}

// Never prints the body: it is tens of MiB.
void expect_body_of_size_or_too_large(const FetchResult& result, std::size_t size, bool within_cap) {
  const auto* body = std::get_if<std::string>(&result);
  if (within_cap) {
    ASSERT_NE(body, nullptr) << std::get<FetchFailure>(result).text;
    EXPECT_EQ(body->size(), size);
  } else {
    ASSERT_EQ(body, nullptr) << "took a body of " << body->size() << " bytes";
    EXPECT_EQ(std::get<FetchFailure>(result).text, "response body larger than 64 MiB");
  }
}

struct TrickleCase {
  std::string name;
  std::string path;
  std::chrono::milliseconds limit;
  std::string expected;  // as body_of() gives it; "<url>" stands for the URL of the path
};

class fetch_ics_trickle : public fetch_ics_call, public testing::WithParamInterface<TrickleCase> {};

// Four bytes a second never stall, but the whole download must end within its limit,
// counted from its start: /x redirects to /ok, and each sends eight bytes in two seconds.
TEST_P(fetch_ics_trickle, gives_up_a_download_that_does_not_end_in_time) {
  const auto& param = GetParam();
  RawTcpServer server([](int fd, const std::atomic<bool>& stopping) {
    const auto target = RawTcpServer::read_request_head(fd);
    const std::string head = target == "/x" ? "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 8\r\n\r\n"
                                            : "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n";
    if (!RawTcpServer::send_all(fd, head)) return;
    for (int i = 0; i < 8 && pause(stopping, 250ms); ++i) {
      if (!RawTcpServer::send_all(fd, "x")) return;
    }
  });
  EXPECT_EQ(body_of(fetch_ics(server.url(param.path), with_total_timeout(param.limit))),
            with_url(param.expected, server.url(param.path)));
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_trickle,
    testing::Values(TrickleCase{"within_the_limit", "/ok", 4s, "xxxxxxxx"},
                    TrickleCase{"past_the_limit", "/ok", 1s, "<failure: error sending request for url (<url>)>"},
                    // each response would end within the limit, the two together do not
                    TrickleCase{"past_the_limit_across_a_redirect", "/x", 3s,
                                "<failure: error sending request for url (<url>)>"}),
    [](const testing::TestParamInfo<TrickleCase>& c) { return c.param.name; });

struct SizeCase {
  std::string name;
  std::size_t size;
  bool length_declared;
};

class fetch_ics_size : public fetch_ics_call, public testing::WithParamInterface<SizeCase> {};

TEST_P(fetch_ics_size, takes_a_body_of_64_mib_and_not_a_byte_more) {
  const auto& param = GetParam();
  LocalServer server;
  server.server().Get("/feed.ics", [&](const httplib::Request&, httplib::Response& response) {
    send_body(response, param.size, param.length_declared);
  });
  server.start();
  expect_body_of_size_or_too_large(fetch_ics(server.url("/feed.ics")), param.size, param.size <= cap);
}

INSTANTIATE_TEST_SUITE_P(cases, fetch_ics_size,
                         testing::Values(SizeCase{"exactly_64_mib", 64 * mib, false},
                                         SizeCase{"a_byte_more", 64 * mib + 1, false},
                                         SizeCase{"a_byte_more_declared", 64 * mib + 1, true}),
                         [](const testing::TestParamInfo<SizeCase>& c) { return c.param.name; });

struct RedirectSizeCase {
  std::string name;
  std::size_t redirect_size;  // of the body of a 302 to /ok, which libcurl reads and drops
  bool redirect_length_declared;
  std::size_t size;  // of the body at /ok, always chunked
};

class fetch_ics_redirect_size : public fetch_ics_call, public testing::WithParamInterface<RedirectSizeCase> {};

TEST_P(fetch_ics_redirect_size, counts_the_bodies_of_followed_redirects_against_the_cap) {
  const auto& param = GetParam();
  LocalServer server;
  server.server().Get("/x", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/ok", 302);
    send_body(response, param.redirect_size, param.redirect_length_declared);
  });
  server.server().Get("/ok", [&](const httplib::Request&, httplib::Response& response) {
    send_body(response, param.size, false);
  });
  server.start();
  const bool within_cap = param.redirect_size <= cap && param.size <= cap - param.redirect_size;
  expect_body_of_size_or_too_large(fetch_ics(server.url("/x")), param.size, within_cap);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_redirect_size,
    testing::Values(RedirectSizeCase{"endless", std::numeric_limits<std::size_t>::max(), false, 2},
                    RedirectSizeCase{"huge_length_declared", 100'000'000'000, true, 2},
                    RedirectSizeCase{"both_together_64_mib", 32 * mib, true, 32 * mib},
                    RedirectSizeCase{"a_byte_more_in_the_body", 32 * mib, true, 32 * mib + 1},
                    RedirectSizeCase{"a_byte_more_in_the_redirect", 32 * mib + 1, false, 32 * mib},
                    RedirectSizeCase{"a_byte_more_in_the_redirect_alone", 64 * mib + 1, false, 2}),
    [](const testing::TestParamInfo<RedirectSizeCase>& c) { return c.param.name; });

// ---------------------------------------------------------------- TLS

TEST_F(fetch_ics_call, https_trusts_the_given_roots_only) {
  const TestCertificates certificates;
  ASSERT_TRUE(certificates.ok()) << "OpenSSL could not make the test CA";
  LocalServer server(std::make_unique<httplib::SSLServer>(certificates.path("server.crt").c_str(),
                                                          certificates.path("server.key").c_str()),
                     "https");
  server.server().Get("/feed.ics", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("sikker", "text/calendar");
  });
  server.start();

  const auto feed = "https://localhost:" + std::to_string(server.port()) + "/feed.ics";
  EXPECT_EQ(body_of(fetch_ics(feed, {.ca_bundle_pem = certificates.ca_pem()})), "sikker");
  // The compiled-in bundle loads as PEM: with the test CA added to it, the download succeeds.
  const auto built_in_and_test = std::string(compiled_in_ca_bundle()) + certificates.ca_pem();
  EXPECT_EQ(body_of(fetch_ics(feed, {.ca_bundle_pem = built_in_and_test})), "sikker");
  EXPECT_GT(compiled_in_ca_bundle().size(), 100'000U);
  EXPECT_EQ(failure_of(fetch_ics(feed)), "error sending request for url (" + feed + ")");
  // The certificate names localhost only.
  EXPECT_EQ(failure_of(fetch_ics(server.url("/feed.ics"), {.ca_bundle_pem = certificates.ca_pem()})),
            "error sending request for url (" + server.url("/feed.ics") + ")");
}

// ---------------------------------------------------------------- proxies

// Answers absolute-form requests the way a forward proxy would, and notes their targets.
class ForwardProxy {
 public:
  ForwardProxy() {
    m_server.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(m_mutex);
      m_targets.push_back(request.target);
      response.set_content("via proxy", "text/calendar");
    });
    m_server.start();
  }
  [[nodiscard]] std::string address() const { return "http://127.0.0.1:" + std::to_string(m_server.port()); }
  [[nodiscard]] std::vector<std::string> targets() {
    const std::lock_guard lock(m_mutex);
    return m_targets;
  }

 private:
  LocalServer m_server;
  std::mutex m_mutex;
  std::vector<std::string> m_targets;
};

class fetch_ics_proxy : public fetch_ics_call {
 protected:
  void SetUp() override {
    fetch_ics_call::SetUp();
    origin.server().Get("/feed.ics", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("direct", "text/calendar");
    });
    origin.start();
  }
  ForwardProxy proxy;
  LocalServer origin;
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port());
};

TEST_F(fetch_ics_proxy, sends_http_through_the_proxy_with_the_host_in_ascii) {
  environment.set("HTTP_PROXY", proxy.address());
  EXPECT_EQ(body_of(fetch_ics("http://B\xC3\xBC" "cher.example/vagter.ics")), "via proxy");
  EXPECT_EQ(body_of(fetch_ics("http://\xE2\x98\x83.net/vagter.ics")), "via proxy");
  EXPECT_EQ(proxy.targets(),
            (std::vector<std::string>{"http://xn--bcher-kva.example/vagter.ics", "http://xn--n3h.net/vagter.ics"}));
}

struct ProxyCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> variables;  // "<proxy>" and "<dead>" are replaced
  bool through_proxy;
};

class fetch_ics_proxy_choice : public fetch_ics_proxy, public testing::WithParamInterface<ProxyCase> {};

bool two_names_differ_in_case_only(const std::vector<std::pair<std::string, std::string>>& variables) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (std::size_t i = 0; i < variables.size(); ++i) {
    for (std::size_t j = i + 1; j < variables.size(); ++j) {
      if (lower(variables[i].first) == lower(variables[j].first)) return true;
    }
  }
  return false;
}

TEST_P(fetch_ics_proxy_choice, picks_the_proxy_from_the_environment) {
  if (test::names_ignore_case && two_names_differ_in_case_only(GetParam().variables)) {
    GTEST_SKIP() << "Windows keeps one variable for names that differ in letter case only";
  }
  for (auto [name, value] : GetParam().variables) {
    if (value == "<proxy>") value = proxy.address();
    if (value == "<dead>") value = dead;
    environment.set(name, value);
  }
  EXPECT_EQ(body_of(fetch_ics(origin.url("/feed.ics"))), GetParam().through_proxy ? "via proxy" : "direct");
  EXPECT_EQ(proxy.targets().size(), GetParam().through_proxy ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    cases, fetch_ics_proxy_choice,
    testing::Values(
        ProxyCase{"upper_case", {{"HTTP_PROXY", "<proxy>"}}, true},
        ProxyCase{"lower_case_when_upper_unset", {{"http_proxy", "<proxy>"}}, true},
        ProxyCase{"upper_case_wins", {{"HTTP_PROXY", "<proxy>"}, {"http_proxy", "<dead>"}}, true},
        ProxyCase{"all_proxy_as_fallback", {{"ALL_PROXY", "<proxy>"}}, true},
        ProxyCase{"https_proxy_not_for_http", {{"HTTPS_PROXY", "<dead>"}}, false},
        ProxyCase{"no_proxy_bypasses", {{"HTTP_PROXY", "<dead>"}, {"NO_PROXY", "example.com,127.0.0.1"}}, false},
        ProxyCase{"lower_no_proxy_bypasses", {{"HTTP_PROXY", "<dead>"}, {"no_proxy", "127.0.0.1"}}, false},
        ProxyCase{"none_under_request_method", {{"HTTP_PROXY", "<dead>"}, {"REQUEST_METHOD", "GET"}}, false}),
    [](const testing::TestParamInfo<ProxyCase>& c) { return c.param.name; });

}  // namespace
}  // namespace lindvor::host
