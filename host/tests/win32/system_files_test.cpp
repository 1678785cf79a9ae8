/*
 * Tests how an FsScope admits one picked file under each spelling of its path, and how
 * replace_file writes over a file on Windows. expect_admissions gives each spelling a new scope
 * built from one shared app context, then compares is_allowed with a table of expected answers.
 * The wine_shares fixture makes UNC shares inside Wine's prefix and moves the current folder to
 * C:\, so a rooted path without a drive lands on a look-alike local copy rather than on the share.
 * The replace tests run in a temporary folder and check the content, the attributes and that no
 * other file is left behind.
 */
#include "shell/core/system_files.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/build_app_context.hpp"
#include "shell/core/file_io.hpp"
#include "shell/core/fs_scope.hpp"
#include "shell/win32/unique_handles.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace lindvor::shell {
namespace {

namespace fs = std::filesystem;
using test::contents;
using test::names_in;
using test::put;

// One expectation: whether a scope that admitted the picked file allows this path.
struct AdmissionRow {
  fs::path path;
  bool allowed;
};

// Each spelling of one pick, admitted alone, must admit exactly the rows marked allowed.
void expect_admissions(const std::vector<fs::path>& spellings, const std::vector<AdmissionRow>& rows) {
  // Built once and shared by every call, and only its access settings are read; each spelling
  // still gets its own scope, so one admission cannot carry over into the next.
  static const AppContext context = config::build_app_context(PageFileTable{});
  for (const fs::path& picked : spellings) {
    FsScope scope(context.access);
    scope.admit_file(picked);
    // The message names both the spelling and the row, so a failure shows which pair disagreed.
    for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << picked << " admits " << path;
  }
}

// Wine serves \\server\share\… from dosdevices\unc\server\share in its prefix, so the test
// makes shares of its own there. The current folder is on C:, where a local file has the
// same steps as the file on the share.
class wine_shares : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    // GTEST_SKIP returns from SetUp before anything is made, leaving m_servers empty, which
    // TearDown reads as nothing to undo.
    if (!prefix) GTEST_SKIP() << "the shares are made in Wine's prefix";
    // Wine's prefix is a Unix path, reached from Windows through the Z: drive, e.g. /home/u/.wine
    // becomes Z:/home/u/.wine/dosdevices/unc.
    m_servers = fs::path("Z:" + std::string(prefix)) / "dosdevices" / "unc";
    // Two shares on one server and a like-named share on a second server, each holding
    // vagt\roster.ics whose content is the share's own name, so a read shows which one was
    // reached.
    for (const char* share : {"fileserver/home$", "fileserver/other$", "otherserver/home$"}) {
      fs::create_directories(m_servers / share / "vagt");
      put(m_servers / share / "vagt" / "roster.ics", share);
    }
    // A local twin at C:\fileserver\home$\vagt\roster.ics; with the current folder on C:, the
    // one-backslash spelling \fileserver\… resolves here and not to the share.
    fs::create_directories(m_local / "home$" / "vagt");
    put(m_local / "home$" / "vagt" / "roster.ics", "local");
    // Saved so TearDown can restore it before the folders are removed.
    m_current = fs::current_path();
    fs::current_path("C:\\");
  }
  void TearDown() override {
    // An empty m_servers means SetUp skipped before making anything.
    if (m_servers.empty()) return;
    fs::current_path(m_current);
    // Removing each server folder takes its shares with it; the local twin goes too.
    for (const fs::path& made : {m_servers / "fileserver", m_servers / "otherserver", m_local}) fs::remove_all(made);
  }

 private:
  // The unc folder of Wine's prefix, set only once SetUp finds Wine.
  fs::path m_servers;
  const fs::path m_local = "C:\\fileserver";
  fs::path m_current;
};

// The UNC and verbatim spellings of one pick must admit exactly the same file on the same share,
// forward slashes included, while refusing the local twin, other drives, another server, another
// share, the parent folder and any path below the file.
TEST_F(wine_shares, a_file_picked_on_a_share_admits_that_file_alone) {
  expect_admissions({L"\\\\fileserver\\home$\\vagt\\roster.ics", L"\\\\?\\UNC\\fileserver\\home$\\vagt\\roster.ics"},
                    {
                        {L"\\\\fileserver\\home$\\vagt\\roster.ics", true},
                        {L"\\\\?\\UNC\\fileserver\\home$\\vagt\\roster.ics", true},
                        {L"//fileserver/home$/vagt/roster.ics", true},
                        {L"\\fileserver\\home$\\vagt\\roster.ics", false},  // C:\fileserver\…
                        {L"C:\\fileserver\\home$\\vagt\\roster.ics", false},
                        {L"\\\\?\\C:\\fileserver\\home$\\vagt\\roster.ics", false},
                        {L"Z:\\fileserver\\home$\\vagt\\roster.ics", false},
                        {L"\\\\otherserver\\home$\\vagt\\roster.ics", false},
                        {L"\\\\fileserver\\other$\\vagt\\roster.ics", false},
                        {L"\\\\fileserver\\home$\\vagt", false},
                        {L"\\\\fileserver\\home$\\vagt\\roster.ics\\x", false},
                        // Opened as C:\fileserver\…, read as a folder "??" on the current drive.
                        {L"\\??\\C:\\fileserver\\home$\\vagt\\roster.ics", false},
                    });
}

// The saved name does not exist before the first write, so the scope must admit it both before and
// after the file is made and written over.
TEST_F(wine_shares, a_name_saved_on_a_share_is_written_and_written_over) {
  const fs::path saved = L"\\\\fileserver\\home$\\vagt\\vagtplan.ics";
  expect_admissions({saved}, {{saved, true}, {L"\\fileserver\\home$\\vagt\\vagtplan.ics", false}});
  // The first round creates the file; the second writes over it with longer text that carries CR
  // LF, which must come back byte for byte.
  for (const std::string text : {"BEGIN:VCALENDAR", "BEGIN:VCALENDAR\r\nEND:VCALENDAR"}) {
    // replace_file returns an empty fault on success, so EXPECT_FALSE means the write went
    // through.
    EXPECT_FALSE(replace_file(saved, Bytes(text.begin(), text.end())));
    EXPECT_EQ(contents(saved), text);
    expect_admissions({saved}, {{saved, true}, {L"\\fileserver\\home$\\vagt\\vagtplan.ics", false}});
  }
  // Only the roster and the saved file remain in the share's folder, so no temporary or backup
  // file was left beside them.
  EXPECT_EQ(names_in(L"\\\\fileserver\\home$\\vagt"), (std::vector<std::string>{"roster.ics", "vagtplan.ics"}));
}

TEST(system_files, a_file_picked_on_a_drive_admits_that_file_alone) {
  const test::TempDir dir;
  const std::wstring folder = dir.path().native();  // C:\users\…\Temp\lindvor-test-…
  put(dir / "roster.ics", "x");
  // After the replace every backslash is a slash, e.g. C:\t\x/roster.ics becomes
  // C:/t/x/roster.ics.
  std::wstring forward = folder + L"/roster.ics";
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  expect_admissions({folder + L"\\roster.ics", L"\\\\?\\" + folder + L"\\roster.ics"},
                    {
                        {folder + L"\\roster.ics", true},
                        {L"\\\\?\\" + folder + L"\\roster.ics", true},
                        {forward, true},
                        // Steps the system drops before it opens a path, unless it is verbatim.
                        {folder + L"\\.\\roster.ics", true},
                        {folder + L"\\roster.ics.", true},
                        {L"\\\\?\\" + folder + L"\\.\\roster.ics", false},
                        {L"\\\\?\\" + folder + L"\\roster.ics.", false},
                        {L"Z" + folder.substr(1) + L"\\roster.ics", false},
                        {L"\\\\localhost\\C$" + folder.substr(2) + L"\\roster.ics", false},
                        {folder, false},
                        {folder + L"\\roster.ics.bak", false},
                    });
}

// One attribute to set on the file before it is replaced, and whether the replace should succeed.
struct AttributeCase {
  std::string name;
  DWORD attribute;
  bool replaced;
};

class system_files_replace : public ::testing::TestWithParam<AttributeCase> {};

// Windows keeps a hidden file's attribute when it is replaced (Wine's ReplaceFileW drops
// it, so only the content is checked here) and refuses to replace a read-only file.
TEST_P(system_files_replace, a_file_with_an_attribute_is_replaced_as_the_system_allows) {
  const AttributeCase& row = GetParam();
  const test::TempDir dir;
  const fs::path path = dir / "roster.ics";
  put(path, "OLD");
  // SetFileAttributesW returns nonzero on success; without the attribute in place the row would
  // test nothing.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), row.attribute));
  const auto fault = replace_file(path, Bytes{'N', 'E', 'W'});
  // On failure the fault's system text is printed; on success the message reads replaced.
  EXPECT_EQ(!fault, row.replaced) << (fault ? fault->os_text : "replaced");
  EXPECT_EQ(contents(path), row.replaced ? "NEW" : "OLD");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"roster.ics"}) << "no temporary or backup is left";
  if (!row.replaced) {
    // A refused replace must also leave the attribute set, here the read-only bit.
    EXPECT_NE(GetFileAttributesW(path.c_str()) & row.attribute, 0u);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only file would outlive its folder
}

// The last argument names each instance after its row, e.g. the read-only case runs as
// attributes/system_files_replace.a_file_with_an_attribute_is_replaced_as_the_system_allows/read_only.
INSTANTIATE_TEST_SUITE_P(attributes, system_files_replace,
                         ::testing::Values(AttributeCase{"plain", FILE_ATTRIBUTE_NORMAL, true},
                                           AttributeCase{"hidden", FILE_ATTRIBUTE_HIDDEN, true},
                                           AttributeCase{"read_only", FILE_ATTRIBUTE_READONLY, false}),
                         [](const auto& row) { return row.param.name; });

// While another handle holds the file without delete sharing, replace_file must report a
// write-stage fault with system text, keep OLD and leave no stray file. Once the handle closes at
// the end of the block, the same call succeeds.
TEST(system_files, a_replace_the_system_refuses_leaves_the_old_file) {
  const test::TempDir dir;
  const fs::path path = dir / "roster.ics";
  put(path, "OLD");
  const Bytes bytes{'N', 'E', 'W'};
  {
    // As a program that shows the file holds it: others may read and write it, not delete it.
    const win32::UniqueHandle holder(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    const auto fault = replace_file(path, bytes);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->stage, FileFault::Stage::write);
    EXPECT_FALSE(fault->os_text.empty());
    EXPECT_EQ(contents(path), "OLD");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"roster.ics"});
  }
  EXPECT_FALSE(replace_file(path, bytes)) << "once the file is let go";
  EXPECT_EQ(contents(path), "NEW");
}

}  // namespace
}  // namespace lindvor::shell
