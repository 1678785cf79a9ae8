/*
 * Tests the fs plugin's read_text_file and write_text_file commands through the bridge fixture.
 * Reads take a path or a file URL. Writes take the bytes as the body, with the percent-encoded
 * path and optional JSON options in headers. Every path must first be admitted to the scope, which
 * the chosen helper does for a single file. The tests check refusals, exact error texts, that
 * failed writes leave old files whole and no stray files, and that modes and links are honoured.
 * On POSIX a replacement fchmodat lets one test make mode changes fail inside a chosen folder.
 */
#include "shell/core/fs_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "bridge_fixture.hpp"
#include "tests/support/files.hpp"

#ifndef _WIN32
#include <dlfcn.h>
#include <sys/stat.h>

namespace lindvor::test {
namespace {

// While one lives, the C library's mode change fails for every file in its folder, as on
// a file system without permission support; any other mode change goes through.
class ModeChangeRefusal {
 public:
  // The trailing slash keeps a sibling folder whose name merely begins the same way from being
  // caught. The refusal count starts again at zero.
  explicit ModeChangeRefusal(const std::filesystem::path& folder) {
    const std::lock_guard lock(s_mutex);
    s_prefix = folder.string() + '/';
    s_refused = 0;
  }
  ~ModeChangeRefusal() {
    // Clearing the prefix switches refusal off for the tests that follow.
    const std::lock_guard lock(s_mutex);
    s_prefix.clear();
  }
  ModeChangeRefusal(const ModeChangeRefusal&) = delete;
  ModeChangeRefusal& operator=(const ModeChangeRefusal&) = delete;

  [[nodiscard]] int refused() const {
    const std::lock_guard lock(s_mutex);
    return s_refused;
  }

  // Called from the fchmodat replacement for every mode change in the process, and counts each
  // call it refuses.
  static bool refuses(const char* path) {
    const std::lock_guard lock(s_mutex);
    if (s_prefix.empty() || !std::string_view(path).starts_with(s_prefix)) return false;
    ++s_refused;
    return true;
  }

 private:
  // Static, because the free fchmodat function has no object through which to reach this state.
  static inline std::mutex s_mutex;
  static inline std::string s_prefix;
  static inline int s_refused = 0;
};

}  // namespace
}  // namespace lindvor::test

// The standard library changes a file's mode through this call.
extern "C" int fchmodat(int folder, const char* path, mode_t mode, int flags) noexcept {
  // Matching is by path text, so only calls that pass a path under the folder are refused. With
  // the prefix empty, every call falls through.
  if (lindvor::test::ModeChangeRefusal::refuses(path)) {
    errno = EPERM;
    return -1;
  }
  using Call = int (*)(int, const char*, mode_t, int);
  // Finds the C library's own fchmodat once, so every mode change that is not refused behaves
  // normally.
  static const auto next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fchmodat"));
  return next(folder, path, mode, flags);
}
#endif

namespace lindvor::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class fs_commands : public BridgeTest {
 protected:
  // A file the user chose in a dialog during this run.
  fs::path chosen(const std::string& name, std::string_view bytes) {
    // The name is converted from UTF-8, so non-ASCII names reach the file system in the platform's
    // native form.
    const fs::path path = dir.path() / shell::path_from_utf8(name);
    put(path, bytes);
    // Admits only this file and not its folder, so neighbouring files stay forbidden.
    scope.admit_file(path);
    return path;
  }

  TempDir dir;
};

struct ReadCase {
  std::string name;
  std::string bytes;
};

class fs_read : public fs_commands, public ::testing::WithParamInterface<ReadCase> {};

// A read must hand back exactly the bytes on disk, with no decoding or newline change, whatever
// the content.
TEST_P(fs_read, answer_the_file_bytes_unchanged) {
  const fs::path path = chosen("in.ics", GetParam().bytes);
  EXPECT_EQ(bytes_of(read(path.string())), GetParam().bytes);
}

// The rows span an empty file, bytes that are not valid text, an embedded NUL and a file of just
// over 3 MiB.
INSTANTIATE_TEST_SUITE_P(
    contents, fs_read,
    ::testing::Values(ReadCase{"empty", ""},
                      ReadCase{"byte_order_mark_kept", "\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n"},
                      ReadCase{"invalid_utf8_kept", "a\xFF\xC3(b\xE6"},
                      ReadCase{"nul_bytes", std::string("a\0b", 3)},
                      ReadCase{"danish", "Nattevagt på Ærø\n"},
                      ReadCase{"large", std::string(3 * 1024 * 1024 + 17, 'x')}),
    [](const auto& row) { return row.param.name; });

TEST_F(fs_commands, read_refuses_paths_nobody_chose) {
  put(dir / "secret.txt", "x");
  const std::string path = (dir / "secret.txt").string();
  EXPECT_EQ(error_text(read(path)), "forbidden path: " + path);
  // Admitting another file in the same folder does not admit this one.
  chosen("other.txt", "y");
  EXPECT_EQ(error_text(read(path)), "forbidden path: " + path);
}

TEST_F(fs_commands, read_refuses_parent_steps_even_to_a_chosen_file) {
  const fs::path path = chosen("in.ics", "x");
  // This path leads back to the chosen file through "..", yet it is refused as an argument error
  // whatever it reaches.
  const std::string traversing = (dir / ".." / dir.path().filename() / "in.ics").string();
  EXPECT_EQ(error_text(read(traversing)),
            "invalid args `path` for command `read_text_file`: cannot traverse directory, rewrite the path "
            "without the use of `../`");
  // The same rule holds for a file URL.
  EXPECT_EQ(error_text(read(file_url(fs::path(traversing)))),
            "invalid args `path` for command `read_text_file`: cannot traverse directory, rewrite the path "
            "without the use of `../`");
}

TEST_F(fs_commands, read_takes_file_urls) {
  const fs::path path = chosen("vagt plan æ.ics", "BEGIN:VCALENDAR");
  // Strips the scheme, leaving the absolute local path.
  const std::string local = file_url(path).substr(std::string_view("file://").size());  // "/…/vagt plan æ.ics"
  // encode_uri_component also escapes slashes. The loop below turns %2F back into "/", so only
  // spaces and non-ASCII stay escaped.
  std::string url = "file://" + encode_uri_component(local);  // slashes stay slashes in a URL path
  for (std::size_t at; (at = url.find("%2F")) != std::string::npos;) url.replace(at, 3, "/");
  EXPECT_EQ(bytes_of(read(url)), "BEGIN:VCALENDAR");
  // The host may be empty or localhost.
  EXPECT_EQ(bytes_of(read("file://localhost" + local)), "BEGIN:VCALENDAR");
  // The scheme is matched without regard to case, and the query and fragment are dropped.
  EXPECT_EQ(bytes_of(read("FILE://" + local + "?x#y")), "BEGIN:VCALENDAR");
  // Any other host is refused as not local.
  EXPECT_EQ(error_text(read("file://server" + local)),
            "invalid args `path` for command `read_text_file`: `file://server" + local + "` is not a local file URL");
  // A URL to an unadmitted file gets the same forbidden error as a plain path.
  EXPECT_EQ(error_text(read(file_url(dir / "nobody.ics"))), "forbidden path: " + (dir / "nobody.ics").string());
}

TEST_F(fs_commands, a_link_out_of_a_chosen_folder_is_refused_for_read_and_write) {
  if (!symbolic_links_available()) GTEST_SKIP() << "this platform's standard library makes no symbolic links";
  const fs::path folder = dir / "chosen";
  fs::create_directory(folder);
  const fs::path outside = dir / "secret.txt";
  put(outside, "SECRET");
  const fs::path link = folder / "roster.ics";
  fs::create_symlink(outside, link);
  // The folder is admitted recursively, yet the link inside it points outside.
  scope.admit_folder(folder, true);

  // A link inside an admitted folder does not carry the admission to its target outside.
  EXPECT_EQ(error_text(read(link.string())), "forbidden path: " + link.string());
  EXPECT_EQ(error_text(write(encode_uri_component(link.string()), to_bytes("new"))),
            "forbidden path: " + link.string());
  EXPECT_EQ(contents(outside), "SECRET");
  // The refused write also leaves the link in place as a link.
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(fs_commands, read_reports_open_and_read_failures_with_the_system_text) {
  const fs::path missing = dir / "gone.ics";
  // The missing file is admitted so that the open itself fails and the error carries the system's
  // text.
  scope.admit_file(missing);
  EXPECT_EQ(error_text(read(missing.string())),
            "failed to open file at path: " + missing.string() + " with error: No such file or directory");
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  scope.admit_file(folder);
  // Windows refuses to open a folder as a file; POSIX opens it and fails to read it.
  EXPECT_EQ(error_text(read(folder.string())),
            on_windows ? "failed to open file at path: " + folder.string() + " with error: Permission denied"
                       : "failed to read file as text at path: " + folder.string() + " with error: Is a directory");
}

TEST_F(fs_commands, read_argument_errors) {
  const fs::path path = chosen("in.ics", "x");
  const std::vector<std::pair<shell::InvokeBody, std::string>> rows = {
      {json::object(),
       "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
      {to_bytes("path"),
       "invalid args `path` for command `read_text_file`: command read_text_file expected a value for key path "
       "but the IPC call used a bytes payload"},
      {json{{"path", json::array({path.string()})}},
       "invalid args `path` for command `read_text_file`: invalid type: sequence, expected a string"},
      {json{{"path", path.string()}, {"options", "utf8"}},
       "invalid args `options` for command `read_text_file`: invalid type: string \"utf8\", expected a map"},
      {json{{"path", path.string()}, {"options", {{"baseDir", 18}}}},
       "invalid args `options` for command `read_text_file`: base directories are not supported: pass an "
       "absolute path"},
  };
  for (const auto& [body, expected] : rows) {
    EXPECT_EQ(error_text(call("plugin:fs|read_text_file", body).wait()), expected);
  }
  // A null baseDir counts as absent, unlike a number.
  EXPECT_EQ(bytes_of(call("plugin:fs|read_text_file", json{{"path", path.string()}, {"options", {{"baseDir", nullptr}}}})
                         .wait()),
            "x");
}

struct WriteCase {
  std::string name;
  std::optional<std::string> before;  // nothing: the file does not exist yet
  std::string written;
};

class fs_write : public fs_commands, public ::testing::WithParamInterface<WriteCase> {};

// names_in also proves that no temporary file is left beside out.ics.
TEST_P(fs_write, leave_exactly_the_new_bytes_and_no_stray_files) {
  const WriteCase& row = GetParam();
  const fs::path path = dir / "out.ics";
  if (row.before) put(path, *row.before);
  scope.admit_file(path);
  EXPECT_EQ(json_of(write(encode_uri_component(path.string()), to_bytes(row.written))), nullptr);
  EXPECT_EQ(contents(path), row.written);
  EXPECT_EQ(bytes_of(read(path.string())), row.written);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.ics"});
}

// The rows shrink a 5000-byte file, empty a file, create a file with and without content, and
// replace a file with 32 MiB.
INSTANTIATE_TEST_SUITE_P(
    outcomes, fs_write,
    ::testing::Values(WriteCase{"replaces_longer_content", std::string(5000, 'o'), "BEGIN:VCALENDAR\r\n"},
                      WriteCase{"empties", "old", ""},
                      WriteCase{"creates", std::nullopt, "ny fil æøå"},
                      WriteCase{"creates_empty", std::nullopt, ""},
                      WriteCase{"huge", "old", std::string(32 * 1024 * 1024, 'h')}),
    [](const auto& row) { return row.param.name; });

TEST_F(fs_commands, write_saves_names_as_long_as_the_folder_accepts) {
  // Names of up to 255 bytes must be created and then replaced, and only that name may remain
  // afterwards.
  for (const std::size_t length : {250u, 255u}) {
    const std::string name = std::string(length - 4, 'v') + ".ics";
    const fs::path path = dir / name;
    scope.admit_file(path);
    // The first pass creates the file and the second replaces it.
    for (const std::string bytes : {"created", "replaced"}) {
      EXPECT_EQ(json_of(write(encode_uri_component(path.string()), to_bytes(bytes))), nullptr) << length;
      EXPECT_EQ(contents(path), bytes);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
    fs::remove(path);
  }
}

TEST_F(fs_commands, write_takes_the_fallback_list_of_byte_values) {
  const fs::path path = chosen("out.ics", "old");
  // The body may also be a JSON array of integers from 0 to 255, one byte each. For example, 104
  // is "h", and 0 and 255 mark the ends of the range.
  EXPECT_EQ(json_of(write(path.string(), json::array({104, 0, 255}))), nullptr);
  EXPECT_EQ(contents(path), std::string("h\0\xFF", 3));
}

TEST_F(fs_commands, write_decodes_the_percent_encoded_path) {
  const fs::path path = dir / "vagt 100% æ.ics";
  scope.admit_file(path);
  // The name holds "%" and a space, and percent-decoding must give both back unchanged.
  EXPECT_EQ(json_of(write(encode_uri_component(path.string()), to_bytes("ok"))), nullptr);
  EXPECT_EQ(contents(path), "ok");
}

TEST_F(fs_commands, write_failures_keep_the_old_file_whole) {
  const fs::path path = chosen("keep.ics", "OLD CONTENT");
  const std::string header = encode_uri_component(path.string());
  const fs::path unchosen = dir / "unchosen.ics";
  put(unchosen, "UNCHOSEN");

  struct Row {
    std::map<std::string, std::string> headers;
    shell::InvokeBody body;
    std::string expected;
  };
  // Each row must fail without touching either file. The rows cover a missing path header, a path
  // that decodes to invalid UTF-8, an unadmitted file, a ".." step, a body that is neither bytes
  // nor integers within 0 to 255, and a numeric baseDir.
  const std::vector<Row> rows = {
      {{}, to_bytes("new"), "missing file path"},
      {{{"path", header + "%FF"}}, to_bytes("new"), "path is not a valid UTF-8"},
      {{{"path", unchosen.string()}}, to_bytes("new"), "forbidden path: " + unchosen.string()},
      {{{"path", (dir / ".." / dir.path().filename() / "keep.ics").string()}}, to_bytes("new"),
       "cannot traverse directory, rewrite the path without the use of `../`"},
      {{{"path", header}}, json{{"contents", "new"}}, "unexpected invoke body"},
      {{{"path", header}}, json("new"), "unexpected invoke body"},
      {{{"path", header}}, json::array({104, 256}), "unexpected invoke body"},
      {{{"path", header}}, json::array({104, -1}), "unexpected invoke body"},
      {{{"path", header}}, json::array({104, "i"}), "unexpected invoke body"},
      {{{"path", header}}, json::array({104, 1.5}), "unexpected invoke body"},
      {{{"path", header}, {"options", R"({"baseDir": 2})"}}, to_bytes("new"),
       "invalid args `options` for command `write_text_file`: base directories are not supported: pass an "
       "absolute path"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_text(call("plugin:fs|write_text_file", row.body, row.headers).wait()), row.expected);
    EXPECT_EQ(contents(path), "OLD CONTENT");
    EXPECT_EQ(contents(unchosen), "UNCHOSEN");
  }
  // No temporary file is left after any of the failures.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"keep.ics", "unchosen.ics"}));
}

TEST_F(fs_commands, a_path_holding_nul_is_refused_for_read_and_write_alike) {
  const fs::path folder = dir / "chosen";
  fs::create_directory(folder);
  scope.admit_folder(folder, true);
  const fs::path cut_off = folder / "n";
  // The NUL stays inside the string, so any layer that stopped at it would see only the name n.
  const std::string path = cut_off.string() + std::string("\0x.txt", 6);
  const std::string expected = "failed to open file at path: " + path + " with error: Invalid argument";
  // Both a percent-encoded path and a file URL carrying %00 are tried.
  const std::vector<std::string> write_headers = {encode_uri_component(path), file_url(cut_off) + "%00x.txt"};

  EXPECT_EQ(error_text(read(path)), expected);
  for (const std::string& header : write_headers) {
    EXPECT_EQ(error_text(write(header, to_bytes("new"))), expected) << header;
    // The name cut at the NUL must not be created.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "nothing is created under the name cut at the NUL";
  }
  put(cut_off, "OLD");
  for (const std::string& header : write_headers) {
    EXPECT_EQ(error_text(write(header, to_bytes("new"))), expected) << header;
    // Once that name exists, it must not be overwritten.
    EXPECT_EQ(contents(cut_off), "OLD");
  }
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"n"});
}

TEST_F(fs_commands, write_ignores_an_options_header_it_cannot_read) {
  const fs::path path = chosen("out.ics", "old");
  // Empty, undefined, truncated, unknown-field and null options are all ignored, and the write
  // still succeeds.
  for (const std::string options : {"", "undefined", "{\"append\":", "{\"x\":\"\xC3\xA6\"}", "{}", "null"}) {
    const auto answer =
        call("plugin:fs|write_text_file", to_bytes("new"), {{"path", path.string()}, {"options", options}}).wait();
    EXPECT_EQ(json_of(answer), nullptr) << options;
  }
  EXPECT_EQ(contents(path), "new");
}

TEST_F(fs_commands, write_into_an_unwritable_folder_fails_and_keeps_the_file) {
  if (on_windows) GTEST_SKIP() << "a folder's read-only attribute does not keep new files out on Windows";
  if (running_as_root()) GTEST_SKIP() << "permissions do not bind root";
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  const fs::path path = folder / "keep.ics";
  put(path, "OLD CONTENT");
  scope.admit_file(path);
  // The folder loses write permission while the file inside it stays writable.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(error_text(write(path.string(), to_bytes("new"))),
            "failed to open file at path: " + path.string() + " with error: Permission denied");
  // Access is restored before the checks read the folder.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(contents(path), "OLD CONTENT");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"keep.ics"});
}

TEST_F(fs_commands, write_refuses_a_read_only_file_although_its_folder_is_writable) {
  if (running_as_root()) GTEST_SKIP() << "permissions do not bind root";
  const fs::path path = chosen("readonly.ics", "OLD CONTENT");
  // The file is read-only but its folder is writable, and the write is still refused instead of
  // replacing the file.
  fs::permissions(path, fs::perms::owner_read);
  EXPECT_EQ(error_text(write(path.string(), to_bytes("new"))),
            "failed to open file at path: " + path.string() + " with error: Permission denied");
  EXPECT_EQ(contents(path), "OLD CONTENT");
}

TEST_F(fs_commands, write_to_a_missing_folder_reports_it) {
  const fs::path path = dir / "absent" / "out.ics";
  // Admitting a path does not create its folder.
  scope.admit_file(path);
  EXPECT_EQ(error_text(write(path.string(), to_bytes("new"))),
            "failed to open file at path: " + path.string() + " with error: No such file or directory");
}

TEST_F(fs_commands, write_keeps_permissions_and_writes_through_a_link) {
  if (!symbolic_links_available()) GTEST_SKIP() << "this platform's standard library makes no symbolic links";
  const fs::path target = dir / "target.ics";
  put(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = dir / "link.ics";
  fs::create_symlink(target, link);
  // The link path is admitted. The write reaches the target, the link stays a link, and the target
  // keeps its owner-only mode.
  scope.admit_file(link);
  EXPECT_EQ(json_of(write(link.string(), to_bytes("new"))), nullptr);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

#ifndef _WIN32
TEST_F(fs_commands, a_failed_mode_change_fails_the_write_and_keeps_the_old_file) {
  const fs::path kept = chosen("keep.ics", "OLD CONTENT");
  const fs::path created = dir / "new.ics";
  scope.admit_file(created);
  // Mode changes in the test folder now fail, so the step that sets each file's lasting mode
  // fails.
  const ModeChangeRefusal refusal(dir.path());
  for (const fs::path& path : {kept, created}) {
    EXPECT_EQ(error_text(write(encode_uri_component(path.string()), to_bytes("new"))),
              "failed to write bytes to file at path: " + path.string() + " with error: Operation not permitted");
  }
  // Both the replacement and the creation must reach the mode change; a count below 2 means one of
  // them skipped it.
  EXPECT_EQ(refusal.refused(), 2) << "each write must have tried to set the lasting mode";
  EXPECT_EQ(contents(kept), "OLD CONTENT");
  // The failed creation leaves no file behind, not even a temporary one.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"keep.ics"});
}
#endif

TEST_F(fs_commands, calls_run_concurrently_and_each_answers_once) {
  std::vector<std::pair<fs::path, AnswerProbe>> calls;
  // All 24 writes are in flight before any of them is awaited.
  for (int i = 0; i < 24; ++i) {
    const fs::path path = chosen("f" + std::to_string(i), "old");
    calls.emplace_back(path, call("plugin:fs|write_text_file", to_bytes(std::to_string(i)), {{"path", path.string()}}));
  }
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(json_of(calls[i].second.wait()), nullptr);
    EXPECT_EQ(contents(calls[i].first), std::to_string(i));
    // Each probe received exactly one answer.
    EXPECT_EQ(calls[i].second.count(), 1u);
  }
}

}  // namespace
}  // namespace lindvor::test
