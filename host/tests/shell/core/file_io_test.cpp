/*
 * Tests the helpers that create private temporary files and replace a file's contents. The
 * temporary-file tests check where the file lands, its name, who can open it, and the errno left
 * behind on failure. The replace tests are parameterised twice. By mode, they check that
 * replace_file keeps an existing file's mode and gives a new file the mode the umask allows. By
 * path, they check that it writes only the file the operating system resolves the path to, and
 * otherwise returns the system's error text.
 */
#include "shell/core/file_io.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "bridge_fixture.hpp"
#include "tests/support/files.hpp"

namespace lindvor::test {
namespace {

namespace fs = std::filesystem;
using fs::perms;

// Sets the process's umask for one test.
class UmaskGuard {
 public:
  // MinGW's umask takes and gives an int.
  explicit UmaskGuard(mode_t mask) : m_old(static_cast<mode_t>(::umask(mask))) {}
  // Puts back the mask saved at construction, so later tests see the process's own mask again.
  ~UmaskGuard() { ::umask(m_old); }
  // Copying is deleted so that the saved mask is restored exactly once.
  UmaskGuard(const UmaskGuard&) = delete;
  UmaskGuard& operator=(const UmaskGuard&) = delete;

 private:
  mode_t m_old;
};

// Keeps only the read, write and execute bits for owner, group and others, so other mode bits do
// not affect comparisons.
perms mode_of(const fs::path& path) { return fs::status(path).permissions() & perms::all; }

TEST(file_io, temporary_is_private_short_and_new_each_time) {
  // Under a zero umask nothing is masked off, so an owner-only mode has to come from the helper
  // itself.
  const UmaskGuard open_umask(0);
  TempDir dir;
  shell::TemporaryFile first = shell::create_private_temporary(dir.path());
  shell::TemporaryFile second = shell::create_private_temporary(dir.path());
  ASSERT_TRUE(first.file && second.file);
  // Two calls in a row must produce different names.
  EXPECT_NE(first.path, second.path);
  for (const fs::path& path : {first.path, second.path}) {
    EXPECT_EQ(path.parent_path(), dir.path());
    // Windows keeps no mode: the folder's access rights apply, so nobody else may open it
    // while it is open for writing.
    if (on_windows) {
      EXPECT_FALSE(std::ifstream(path).is_open());
    } else {
      EXPECT_EQ(mode_of(path), perms::owner_read | perms::owner_write);
    }
    // Names stay within 32 bytes and begin with a dot.
    EXPECT_LE(path.filename().string().size(), 32u);
    EXPECT_TRUE(path.filename().string().starts_with('.')) << "hidden while it exists";
  }
}

TEST(file_io, temporary_in_a_missing_folder_reports_the_system_fault) {
  TempDir dir;
  const shell::TemporaryFile created = shell::create_private_temporary(dir / "absent");
  EXPECT_FALSE(created.file);
  // On failure the helper leaves errno from the failed system call, here ENOENT for the absent
  // folder.
  EXPECT_EQ(errno, ENOENT);
}

struct ModeCase {
  std::string name;
  std::optional<perms> before;  // nothing: the file is new
  mode_t umask;
  // The mode expected once the replace has finished.
  perms after;
};

class file_io_replace : public ::testing::TestWithParam<ModeCase> {};

TEST_P(file_io_replace, gives_the_old_files_mode_or_a_new_files_mode) {
  if (on_windows) GTEST_SKIP() << "Windows files have no POSIX modes, only a read-only attribute";
  const ModeCase& row = GetParam();
  // Example row: with no old file and umask 022, a new file gets 0666 with 022 cleared, which is
  // 0644.
  const UmaskGuard umask(row.umask);
  TempDir dir;
  const fs::path path = dir / "out.ics";
  if (row.before) {
    std::ofstream(path) << "old";
    fs::permissions(path, *row.before);
  }
  const std::string bytes = "BEGIN:VCALENDAR";
  // A false result means success; otherwise the result holds the fault.
  ASSERT_FALSE(shell::replace_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_EQ(mode_of(path), row.after);
}

// Rows with an old file expect its mode kept whatever the umask, so 0644 stays 0644 even under
// 077. Rows without one expect 0666 minus the umask bits, so 002 gives 0664.
INSTANTIATE_TEST_SUITE_P(
    modes, file_io_replace,
    ::testing::Values(
        ModeCase{"shared_file_stays_shared", perms(0644), 077, perms(0644)},
        ModeCase{"private_file_stays_private", perms(0600), 0, perms(0600)},
        ModeCase{"group_file_stays_group", perms(0660), 022, perms(0660)},
        ModeCase{"new_file_follows_umask_022", std::nullopt, 022, perms(0644)},
        ModeCase{"new_file_follows_umask_077", std::nullopt, 077, perms(0600)},
        ModeCase{"new_file_follows_umask_002", std::nullopt, 002, perms(0664)}),
    [](const auto& row) { return row.param.name; });

struct PathCase {
  std::string name;
  fs::path path;  // below the test folder
  // Set when the row needs the picked/lout link; such rows are skipped where no link can be made.
  bool through_links;
  std::optional<fs::path> written;  // the file that takes the bytes, if any
  std::string fault;                // the system's text; empty when written
};
// Makes gtest print a row by its name.
void PrintTo(const PathCase& row, std::ostream* out) { *out << row.name; }

class file_io_replace_path : public ::testing::TestWithParam<PathCase> {};

// picked/a.ics, picked/sub/, outside/secret.txt, and picked/lout -> ../outside.
TEST_P(file_io_replace_path, writes_the_file_the_system_reaches_or_nothing) {
  const PathCase& row = GetParam();
  if (row.through_links && !symbolic_links_available()) {
    GTEST_SKIP() << "this platform's standard library makes no symbolic links";
  }
  TempDir dir;
  fs::create_directories(dir / "picked" / "sub");
  fs::create_directory(dir / "outside");
  const std::vector<std::pair<fs::path, std::string>> files = {{fs::path("picked") / "a.ics", "old"},
                                                               {fs::path("outside") / "secret.txt", "SECRET"}};
  for (const auto& [file, text] : files) put(dir.path() / file, text);
  // The link target is relative, so lout resolves to the sibling outside folder.
  if (row.through_links) fs::create_directory_symlink(fs::path("..") / "outside", dir / "picked" / "lout");

  const std::string bytes = "new";
  const auto fault =
      shell::replace_file(dir.path() / row.path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // An absent fault is compared as empty text, which is what the rows that write expect.
  EXPECT_EQ(fault ? fault->os_text : "", row.fault);
  // Every file other than the expected one must keep its old text, so a refused or misdirected
  // write shows up here.
  for (const auto& [file, text] : files) EXPECT_EQ(contents(dir.path() / file), file == row.written ? bytes : text) << file;
}

// A ".." step needs the name before it to be a folder that is there. Windows drops it
// with that name before it opens the path, so there these write picked/a.ics.
const std::optional<fs::path> written_on_windows =
    on_windows ? std::optional(fs::path("picked/a.ics")) : std::nullopt;

// On POSIX each ".." is applied after the name before it has been resolved. So nothere/.. fails
// with ENOENT, a.ics/.. fails with ENOTDIR, and a trailing slash after a file fails with ENOTDIR.
// sub/.. resolves normally, and lout/.. leads from outside back to the test folder, which is why
// that row writes picked/a.ics.
INSTANTIATE_TEST_SUITE_P(
    paths, file_io_replace_path,
    ::testing::Values(
        PathCase{"back_from_a_missing_name_into_a_link", fs::path("picked/nothere/../lout/secret.txt"), true,
                 std::nullopt, "No such file or directory"},
        PathCase{"back_from_a_missing_name", fs::path("picked/nothere/../a.ics"), false, written_on_windows,
                 on_windows ? "" : "No such file or directory"},
        PathCase{"back_from_a_file", fs::path("picked/a.ics/../a.ics"), false, written_on_windows,
                 on_windows ? "" : "Not a directory"},
        PathCase{"a_file_named_as_a_folder", fs::path("picked/lout/secret.txt/"), true, std::nullopt,
                 "Not a directory"},
        PathCase{"back_from_a_folder", fs::path("picked/sub/../a.ics"), false, fs::path("picked/a.ics"), ""},
        PathCase{"back_from_where_a_link_leads", fs::path("picked/lout/../picked/a.ics"), true,
                 fs::path("picked/a.ics"), ""}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace lindvor::test
