#include "src/lib/dispatch_host_command.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>

#include "../../shell/core/bridge_fixture.hpp"
#include "../../support/local_server.hpp"

namespace lindvor::test {
namespace {

using nlohmann::json;

TEST(dispatch_host_command, leaves_every_name_but_fetch_ics_untouched) {
  for (const std::string& name : std::vector<std::string>{"Fetch_ics", "FETCH_ICS", "fetch_ics ", " fetch_ics", "fetch_ic", "fetch_icsx",
                                 "fetch_ics\n", std::string("fetch_ics\0", 10), "", "plugin:fetch_ics"}) {
    AnswerProbe probe;
    shell::InvokeCall call{request_for(name, json{{"url", "http://127.0.0.1:1/"}}), probe.responder()};
    EXPECT_FALSE(host::dispatch_host_command(call)) << name;
    EXPECT_EQ(call.request.command, name);
    EXPECT_EQ(call.request.body, shell::InvokeBody(json{{"url", "http://127.0.0.1:1/"}}));
    ASSERT_TRUE(call.respond) << "the answer slot was taken for " << name;
    EXPECT_EQ(probe.count(), 0u);
  }
}

class fetch_ics_dispatch : public BridgeTest {};

TEST_F(fetch_ics_dispatch, downloads_the_feed_from_the_embedded_page) {
  LocalServer server;
  server.server().Get("/roster.ics", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("BEGIN:VCALENDAR\r\nSUMMARY:Nattevagt på Ærø\r\n", "text/calendar");
  });
  server.start();
  AnswerProbe probe;
  shell::InvokeCall call{request_for("fetch_ics", json{{"url", server.url("/roster.ics")}}),
                         probe.responder()};
  EXPECT_TRUE(host::dispatch_host_command(call));
  EXPECT_EQ(json_of(probe.wait()), "BEGIN:VCALENDAR\r\nSUMMARY:Nattevagt på Ærø\r\n");
  EXPECT_EQ(probe.count(), 1u);

  const AnswerProbe missing = this->call("fetch_ics", json{{"url", server.url("/none.ics")}});
  EXPECT_EQ(error_text(missing.wait()), "HTTP-fejl: 404");
}

TEST_F(fetch_ics_dispatch, argument_errors_name_fetch_ics_and_url) {
  const std::vector<std::pair<shell::InvokeBody, std::string>> rows = {
      {json::object(), "invalid args `url` for command `fetch_ics`: command fetch_ics missing required key url"},
      {to_bytes("https://x/"),
       "invalid args `url` for command `fetch_ics`: command fetch_ics expected a value for key url but the IPC "
       "call used a bytes payload"},
      {json{{"url", 5}}, "invalid args `url` for command `fetch_ics`: invalid type: integer `5`, expected a string"},
      {json{{"url", {{"href", "https://x/"}}}},
       "invalid args `url` for command `fetch_ics`: invalid type: map, expected a string"},
  };
  for (const auto& [body, expected] : rows) EXPECT_EQ(error_text(call("fetch_ics", body).wait()), expected);
}

// A server that takes downloads and never answers them, and a file the user chose.
class fetch_ics_stalled : public BridgeTest {
 protected:
  fetch_ics_stalled() {
    std::ofstream(file) << "A";
    scope.admit_file(file);
  }

  // Starts `count` downloads from the silent server; returns once `running` are connected.
  std::vector<AnswerProbe> stall(int count, int running) {
    std::vector<AnswerProbe> stalled;
    for (int i = 0; i < count; ++i) stalled.push_back(call("fetch_ics", json{{"url", silent.url("/never")}}));
    for (int waited = 0; silent.accepted() < running && waited < 2000; ++waited) std::this_thread::sleep_for(1ms);
    return stalled;
  }

  RawTcpServer silent{[](int fd, const std::atomic<bool>& stopping) {
    RawTcpServer::read_request_head(fd);
    while (!stopping) std::this_thread::sleep_for(10ms);
  }};
  TempDir dir;
  const std::filesystem::path file = dir / "a.ics";
};

TEST_F(fetch_ics_stalled, a_silent_server_keeps_only_its_own_call_open) {
  LocalServer server;
  server.server().Get("/ok.ics", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("BEGIN:VCALENDAR", "text/calendar");
  });
  server.start();

  const auto hanging = stall(3, 3);
  ASSERT_EQ(silent.accepted(), 3) << "the silent server's calls never started";
  EXPECT_EQ(json_of(call("fetch_ics", json{{"url", server.url("/ok.ics")}}).wait()), "BEGIN:VCALENDAR");
  EXPECT_EQ(bytes_of(read(file.string())), "A");
  for (const AnswerProbe& probe : hanging) EXPECT_EQ(probe.count(), 0u);
}

TEST_F(fetch_ics_stalled, downloads_run_four_at_a_time_and_hold_up_no_file_read) {
  const auto stalled = stall(16, 4);
  EXPECT_EQ(bytes_of(read(file.string())), "A");
  std::this_thread::sleep_for(50ms);  // room for a fifth download to start, were the pool to allow it
  EXPECT_EQ(silent.accepted(), 4);

  silent.stop();  // the four running downloads fail; the waiting ones then find nobody listening
  const std::string expected = "error sending request for url (" + silent.url("/never") + ")";
  for (const AnswerProbe& probe : stalled) EXPECT_EQ(error_text(probe.wait()), expected);
}

}  // namespace
}  // namespace lindvor::test
