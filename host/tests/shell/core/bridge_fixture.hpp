/*
 * Builds the bridge as the host assembles it. It wires an app context built from an empty page
 * file table, an FsScope over its access rules, ShellServices that point at a fake dialog host,
 * and a Router holding the dialog and fs command sets with dispatch_host_command. Tests send calls
 * through call(), which returns an AnswerProbe. The probe's state sits behind a shared_ptr that
 * the responder captures, so an answer that comes after the probe is gone still has somewhere to
 * land. The fake dialog host queues each completion callback until the test closes that dialog,
 * oldest first. Small helpers turn an answer into text, JSON or bytes. When the answer is a
 * different variant, they return a marker string instead of throwing.
 */
#pragma once
// The bridge as run_host assembles it (dialog set, fs set, dispatch_host_command,
// the real grant table), with a fake dialog host, and probes for answers.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "config/build_app_context.hpp"
#include "shell/core/dialog_commands.hpp"
#include "shell/core/dialog_host.hpp"
#include "shell/core/fs_commands.hpp"
#include "shell/core/fs_scope.hpp"
#include "shell/core/router.hpp"
#include "src/lib/dispatch_host_command.hpp"
#include "tests/support/platform.hpp"
#include "tests/support/temp_dir.hpp"

namespace lindvor::test {

using namespace std::chrono_literals;

// Collects the answers of one call; outlives the call even when it answers late.
class AnswerProbe {
 public:
  shell::Responder responder() const {
    // Captures the shared state by value, which keeps it alive for as long as any copy of the
    // responder lives.
    return [state = m_state](shell::InvokeResponse answer) {
      const std::lock_guard lock(state->mutex);
      state->answers.push_back(std::move(answer));
      state->changed.notify_all();
    };
  }

  // The first answer; fails the test when none arrives in time.
  shell::InvokeResponse wait(std::chrono::milliseconds limit = 20s) const {
    std::unique_lock lock(m_state->mutex);
    // The predicate guards against spurious wake-ups. wait_for returns false only when the time
    // runs out and still no answer has arrived.
    if (!m_state->changed.wait_for(lock, limit, [&] { return !m_state->answers.empty(); })) {
      ADD_FAILURE() << "no answer within " << limit.count() << " ms";
      // ADD_FAILURE marks the test as failed but does not stop it. The returned error lets later
      // checks run and print what they saw.
      return shell::InvokeError{"<no answer>"};
    }
    // Only the first answer is returned. Further answers are still stored, and count() shows how
    // many arrived.
    return m_state->answers.front();
  }

  [[nodiscard]] std::size_t count() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->answers.size();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<shell::InvokeResponse> answers;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

inline std::string error_text(const shell::InvokeResponse& answer) {
  if (const auto* error = std::get_if<shell::InvokeError>(&answer)) return error->text;
  return "<not a failure>";
}

// For example, an InvokeError with text "x" yields the JSON string "<not JSON: x>", and a Bytes
// answer yields "<not JSON: <not a failure>>".
inline nlohmann::json json_of(const shell::InvokeResponse& answer) {
  if (const auto* json = std::get_if<nlohmann::json>(&answer)) return *json;
  return "<not JSON: " + error_text(answer) + ">";
}

inline std::string bytes_of(const shell::InvokeResponse& answer) {
  if (const auto* bytes = std::get_if<shell::Bytes>(&answer)) return {bytes->begin(), bytes->end()};
  return "<not bytes: " + error_text(answer) + ">";
}

// Holds each dialog open until the test closes it.
class FakeDialogHost final : public shell::DialogHost {
 public:
  // The request is recorded and done is kept, not called, so the dialog stays open until
  // close_file_dialog.
  void show_file_dialog(shell::FileDialogRequest request, shell::FileDialogDone done) override {
    file_requests.push_back(std::move(request));
    m_file_done.push_back(std::move(done));
  }
  void show_message(shell::MessageRequest request, shell::MessageDone done) override {
    messages.push_back(std::move(request));
    m_message_done.push_back(std::move(done));
  }

  // Completes the oldest open file dialog with the given path, or with nullopt. ASSERT_FALSE
  // returns from this void function when nothing is open.
  void close_file_dialog(std::optional<std::string> path) {
    ASSERT_FALSE(m_file_done.empty()) << "no file dialog is open";
    auto done = std::move(m_file_done.front());
    m_file_done.pop_front();
    done(std::move(path));
  }
  // Completes the oldest open message box with the label of the button chosen.
  void close_message(std::string label) {
    ASSERT_FALSE(m_message_done.empty()) << "no message box is open";
    auto done = std::move(m_message_done.front());
    m_message_done.pop_front();
    done(std::move(label));
  }

  std::vector<shell::FileDialogRequest> file_requests;
  std::vector<shell::MessageRequest> messages;

 private:
  std::deque<shell::FileDialogDone> m_file_done;
  std::deque<shell::MessageDone> m_message_done;
};

// Tells whether file permissions would fail to stop this process. On Unix that means an effective
// user id of 0. On Windows it makes a file owner-read-only and tries to open it for update;
// success means the bit was not enforced.
inline bool running_as_root() {
#ifdef _WIN32
  // Under Wine the process is the Unix user who runs Wine: as root, a read-only file
  // still opens for writing.
  const TempDir dir;
  const std::filesystem::path probe = dir / "read-only";
  std::ofstream(probe) << "x";
  std::filesystem::permissions(probe, std::filesystem::perms::owner_read);
  return shell::File(_wfopen(probe.c_str(), L"r+b")) != nullptr;
#else
  return ::geteuid() == 0;
#endif
}

inline shell::InvokeRequest request_for(std::string command, shell::InvokeBody body = nlohmann::json::object()) {
  shell::InvokeRequest request;
  request.command = std::move(command);
  request.body = std::move(body);
  return request;
}

class BridgeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: context, dialogs, scope, services, router. The order
  // matters, because scope uses context.access and services refers to dialogs and scope. The
  // command sets are initialised only after services exists.
  BridgeTest()
      : context(config::build_app_context(shell::PageFileTable{})),
        scope(context.access),
        services{dialogs, scope, context.access, context.package},
        router(context.access, make_sets(), host::dispatch_host_command) {
    router.initialise_sets(services);
  }

  static std::vector<std::unique_ptr<shell::CommandSet>> make_sets() {
    std::vector<std::unique_ptr<shell::CommandSet>> sets;
    sets.push_back(shell::make_dialog_command_set());
    sets.push_back(shell::make_fs_command_set());
    return sets;
  }

  // Routes a call from the embedded page of the window "main".
  AnswerProbe call(shell::InvokeRequest request) {
    AnswerProbe probe;
    router.route(shell::InvokeCall{std::move(request), probe.responder()});
    return probe;
  }
  AnswerProbe call(std::string command, shell::InvokeBody body = nlohmann::json::object(),
                   std::map<std::string, std::string> headers = {}) {
    shell::InvokeRequest request = request_for(std::move(command), std::move(body));
    request.headers = std::move(headers);
    return call(std::move(request));
  }

  // A read sends its path inside the JSON body.
  shell::InvokeResponse read(const std::string& path) {
    return call("plugin:fs|read_text_file", nlohmann::json{{"path", path}}).wait();
  }
  // A write sends its path in a path header, which callers encode with encode_uri_component, while
  // the body holds the contents.
  shell::InvokeResponse write(const std::string& header_path, shell::InvokeBody body) {
    return call("plugin:fs|write_text_file", std::move(body), {{"path", header_path}}).wait();
  }

  shell::AppContext context;
  FakeDialogHost dialogs;
  shell::FsScope scope;
  shell::ShellServices services;
  shell::Router router;
};

inline shell::Bytes to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// As the page's encodeURIComponent does it for the write's path header.
inline std::string encode_uri_component(std::string_view text) {
  // Besides ASCII letters and digits, these are the only characters that encodeURIComponent leaves
  // unescaped.
  static constexpr std::string_view kept = "-_.!~*'()";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte < 0x80 check keeps only ASCII letters and digits, even under a locale where isalnum
    // accepts high bytes. For example, "/tmp/a b" becomes "%2Ftmp%2Fa%20b", and å (C3 A5) becomes
    // "%C3%A5".
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      out += c;
    } else if (kept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += '%';
      // Each byte becomes two upper-case hex digits, high nibble first.
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace lindvor::test
