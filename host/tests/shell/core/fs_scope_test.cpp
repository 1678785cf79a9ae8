/*
 * Tests FsScope, which decides whether a file command may touch a path. Each scope reads the
 * compiled-in "fs" allow and deny patterns from an AccessAuthority's grant table. admit_file and
 * admit_folder add the user's own choices at run time, and is_allowed checks a path against both.
 * The plain tests use string paths. The fs_scope_links fixture builds real folders under a
 * temporary directory, so links, missing names and ".." are resolved the way the system resolves
 * them. The last test runs admit_file and is_allowed from eight threads at once.
 */
#include "shell/core/fs_scope.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "bridge_fixture.hpp"
#include "config/grant_table.hpp"

namespace lindvor::shell {
namespace {

// Replaces the shipped table's "fs" global scope with the given patterns, so a test can compile in
// allow and deny rules of its own.
AccessAuthority with_global_fs_scope(Scope scope) {
  GrantTable table = config::build_grant_table();
  table.global_scopes["fs"] = std::move(scope);
  return AccessAuthority({}, std::move(table));
}

// A single authority built from the shipped grant table and shared by every test as a
// function-local static. Each FsScope only reads it through a const reference.
const AccessAuthority& product_access() {
  static const AccessAuthority access({}, config::build_grant_table());
  return access;
}

// With nothing admitted and only the shipped table, every path is refused, including the root, a
// relative name and the empty string.
TEST(fs_scope, compiled_in_scope_admits_nothing) {
  const FsScope scope(product_access());
  for (const char* path : {"/", "/home", "/tmp/x.ics", "x.ics", ""}) EXPECT_FALSE(scope.is_allowed(path)) << path;
}

TEST(fs_scope, admitted_file_matches_itself_only) {
  FsScope scope(product_access());
  // Rows pair a path with the expected answer. Paths are compared by component, so a doubled slash
  // still matches. A trailing slash, a longer or shorter name, a child, a relative spelling or a
  // change in letter case all fail.
  scope.admit_file("/home/vagt/roster.ics");
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/home/vagt/roster.ics", true},
      {"/home/vagt//roster.ics", true},  // the same components
      {"/home/vagt/roster.ics.bak", false},
      {"/home/vagt/roster.ic", false},
      {"/home/vagt", false},
      {"/home/vagt/", false},
      {"/home/vagt/roster.ics/x", false},
      // Compared as the system reads them: Windows drops these steps, POSIX follows them.
      {"/home/vagt/./roster.ics", test::on_windows},
      {"/home/vagt/other/../roster.ics", test::on_windows},
      {"home/vagt/roster.ics", false},
      {"/HOME/vagt/roster.ics", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

// Glob metacharacters in an admitted name are matched literally. "/t/a.ics" would match the name
// read as a glob, yet it is refused. The backslash is kept as a character too, so dropping it
// (last row) also fails.
TEST(fs_scope, wildcards_in_a_chosen_name_match_only_themselves) {
  FsScope scope(product_access());
  scope.admit_file("/t/[ab]*?\\.ics");
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/t/[ab]*?\\.ics", true},
      {"/t/a.ics", false},
      {"/t/ax\\.ics", false},
      {"/t/[ab]xy\\.ics", false},
      {"/t/[ab]*?.ics", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

TEST(fs_scope, folder_admits_its_contents_directly_or_recursively) {
  FsScope scope(product_access());
  // false admits the folder and its direct children, and true admits any depth.
  // "/data/directory/a" and "/data/deeper/a" fail because the folder is matched as a whole
  // component, not as a text prefix. The parent "/data" stays out.
  scope.admit_folder("/data/direct", false);
  scope.admit_folder("/data/deep", true);
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/data/direct", true},        {"/data/direct/a.ics", true}, {"/data/direct/sub/a.ics", false},
      {"/data/directory/a", false},  {"/data/deep", true},         {"/data/deep/a.ics", true},
      {"/data/deep/x/y/z.ics", true}, {"/data/deeper/a", false},   {"/data", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

TEST(fs_scope, compiled_in_deny_wins_over_allow) {
  if (test::on_windows) GTEST_SKIP() << "these compiled-in patterns are POSIX paths (the product compiles in none)";
  const AccessAuthority access = with_global_fs_scope({{{"/srv/**"}, {"/srv/a*.txt"}}, {{"/srv/secret/*"}}});
  FsScope scope(access);
  scope.admit_file("/srv/secret/key");
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/srv/x/y", true},          {"/srv/secret/key", false}, {"/srv/secret/sub/key", true},
      {"/srv/abc.txt", true},      {"/other/abc.txt", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

namespace fs = std::filesystem;

// Real files: a chosen folder beside one the user never chose.
class fs_scope_links : public ::testing::Test {
 protected:
  // Runs after the constructor, so the folders already exist when a platform without links skips
  // the test.
  void SetUp() override {
    if (!test::symbolic_links_available()) GTEST_SKIP() << "this platform's standard library makes no symbolic links";
  }
  // Writes chosen/a.ics, chosen/sub/b.ics and elsewhere/secret.txt with one byte each, so the
  // links made by the tests have real targets.
  fs_scope_links() {
    fs::create_directories(chosen / "sub");
    fs::create_directories(elsewhere);
    for (const fs::path& file : {chosen / "a.ics", chosen / "sub" / "b.ics", elsewhere / "secret.txt"}) {
      std::ofstream(file) << "x";
    }
  }

  // dir is declared before chosen and elsewhere because their initializers read it. Members are
  // initialised in declaration order.
  test::TempDir dir;
  const fs::path chosen = dir / "chosen";
  const fs::path elsewhere = dir / "elsewhere";
  FsScope scope{product_access()};
};

// The links cover each case. out.txt and out_dir lead outside, in.ics and in_dir stay inside,
// dangling.txt names a file not yet made, loop.ics points at itself, and lout is a relative link
// to the sibling folder. A link is judged by where it leads, so inward links pass and outward,
// dangling and looping ones are refused.
TEST_F(fs_scope_links, a_link_out_of_a_chosen_folder_is_refused) {
  fs::create_symlink(elsewhere / "secret.txt", chosen / "out.txt");
  fs::create_directory_symlink(elsewhere, chosen / "out_dir");
  fs::create_symlink(chosen / "a.ics", chosen / "in.ics");
  fs::create_directory_symlink(chosen / "sub", chosen / "in_dir");
  fs::create_symlink(elsewhere / "later.txt", chosen / "dangling.txt");
  fs::create_symlink("loop.ics", chosen / "loop.ics");
  fs::create_directory_symlink(fs::path("..") / "elsewhere", chosen / "lout");
  // A fresh scope for each pass keeps the recursive admission from leaking into the direct pass.
  for (const bool recursive : {false, true}) {
    FsScope folder_scope(product_access());
    folder_scope.admit_folder(chosen, recursive);
    // A missing name directly in chosen passes, since a save names a file that is not there yet.
    // "nothere/new.ics" sits one level down, so it needs the recursive admission.
    const std::vector<std::pair<fs::path, bool>> rows = {
        {chosen / "a.ics", true},
        {chosen / "new.ics", true},  // not there yet: a save
        {chosen / "in.ics", true},
        {chosen / "out.txt", false},
        {chosen / "dangling.txt", false},
        {chosen / "loop.ics", false},
        {chosen / "out_dir", false},
        {chosen / "out_dir" / "secret.txt", false},
        {chosen / "in_dir" / "b.ics", recursive},
        {chosen / "sub" / "b.ics", recursive},
        {chosen / "lout" / "secret.txt", false},
        {chosen / "nothere" / "new.ics", recursive},
        // The system cannot step back from a name that is not a folder there, so these
        // reach nothing, not chosen/lout/secret.txt.
        {chosen / "nothere" / ".." / "lout" / "secret.txt", false},
        {chosen / "a.ics" / ".." / "lout" / "secret.txt", false},
        // Back from a folder that is there; only "**" admits the ".." as spelled.
        {chosen / "sub" / ".." / "a.ics", recursive},
        // A link is followed before ".." steps back from where it leads.
        {chosen / "in_dir" / ".." / "a.ics", recursive},
        {chosen / "out_dir" / ".." / "a.ics", false},
        {chosen / "out_dir" / ".." / "chosen" / "a.ics", recursive},
    };
    for (const auto& [path, allowed] : rows) {
      EXPECT_EQ(folder_scope.is_allowed(path), allowed) << path << (recursive ? " recursive" : " direct");
    }
  }
}

// Builds a chain of 41 links: link1 leads to a.ics and each later link to the one before. Opening
// link40 works and link41 fails. is_allowed gives the same answer at both ends, so it follows a
// chain exactly as far as the system does.
TEST_F(fs_scope_links, follows_as_many_links_as_the_system_does) {
  scope.admit_folder(chosen, false);
  fs::path target = "a.ics";
  for (int i = 1; i <= 41; ++i) {
    const fs::path link = "link" + std::to_string(i);
    fs::create_symlink(target, chosen / link);
    target = link;
  }
  EXPECT_TRUE(std::ifstream(chosen / "link40").is_open());
  EXPECT_TRUE(scope.is_allowed(chosen / "link40"));
  EXPECT_FALSE(std::ifstream(chosen / "link41").is_open());
  EXPECT_FALSE(scope.is_allowed(chosen / "link41"));
}

// Admitting a link admits its own name and the file it reaches at that moment, but not that file's
// neighbours. Once the link is re-pointed outside, the admitted name alone no longer passes,
// because the target is checked again on every call.
TEST_F(fs_scope_links, a_chosen_link_admits_the_file_it_reaches_then) {
  const fs::path link = chosen / "link.ics";
  fs::create_symlink(chosen / "a.ics", link);
  scope.admit_file(link);
  EXPECT_TRUE(scope.is_allowed(link));
  EXPECT_TRUE(scope.is_allowed(chosen / "a.ics"));
  EXPECT_FALSE(scope.is_allowed(chosen / "sub" / "b.ics"));

  // Pointed elsewhere after the choice: the user never chose that file.
  fs::remove(link);
  fs::create_symlink(elsewhere / "secret.txt", link);
  EXPECT_FALSE(scope.is_allowed(link));
}

// A name admitted before it exists passes. If the name later becomes a link leading out, it is
// refused. Once it is replaced by a real file it passes again, because is_allowed looks at what
// the name is now.
TEST_F(fs_scope_links, a_chosen_name_that_later_becomes_a_link_out_is_refused) {
  const fs::path saved = chosen / "export.ics";  // named in a save dialog, not there yet
  scope.admit_file(saved);
  EXPECT_TRUE(scope.is_allowed(saved));
  fs::create_symlink(elsewhere / "secret.txt", saved);
  EXPECT_FALSE(scope.is_allowed(saved));
  fs::remove(saved);
  std::ofstream(saved) << "x";
  EXPECT_TRUE(scope.is_allowed(saved));
}

// dir/linked leads to chosen. A new file admitted through that linked folder passes both before
// and after the file is created, while a different file in the same folder stays refused.
TEST_F(fs_scope_links, a_choice_through_a_linked_folder_holds) {
  const fs::path linked = dir / "linked";
  fs::create_directory_symlink(chosen, linked);
  scope.admit_file(linked / "new.ics");
  EXPECT_TRUE(scope.is_allowed(linked / "new.ics"));
  std::ofstream(chosen / "new.ics") << "x";
  EXPECT_TRUE(scope.is_allowed(linked / "new.ics"));
  EXPECT_FALSE(scope.is_allowed(linked / "a.ics"));
}

// allow_count rises once for a.ics and once more for the link's own name, since its target is
// already in, then once for the folder. On the first loop pass only the "./" spelling adds an
// entry, and every later pass repeats known admissions and adds nothing, which gives with_folder +
// 1.
TEST_F(fs_scope_links, admitting_again_does_not_grow_the_scope) {
  const std::size_t empty = scope.allow_count();
  scope.admit_file(chosen / "a.ics");
  const std::size_t one_file = scope.allow_count();
  EXPECT_GT(one_file, empty);
  fs::create_symlink(chosen / "a.ics", chosen / "link.ics");
  scope.admit_file(chosen / "link.ics");
  const std::size_t with_link = scope.allow_count();
  scope.admit_folder(chosen, true);
  const std::size_t with_folder = scope.allow_count();
  for (int i = 0; i < 3; ++i) {
    scope.admit_file(chosen / "a.ics");
    scope.admit_file(chosen / "link.ics");
    scope.admit_file(chosen / "." / "a.ics");  // the same file by another spelling adds that spelling once
    scope.admit_folder(chosen, true);
  }
  EXPECT_EQ(with_link, one_file + 1) << "the link's own name; its file was admitted";
  EXPECT_EQ(scope.allow_count(), with_folder + 1);
}

// Eight threads each admit 200 distinct paths while also reading the scope. After the joins, all
// 1600 paths must pass, so no admission is lost when calls overlap.
TEST(fs_scope, admissions_from_many_threads_all_land) {
  FsScope scope(product_access());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&scope, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string path = "/p/" + std::to_string(t) + "/" + std::to_string(i);
        scope.admit_file(path);
        (void)scope.is_allowed("/p/0/0");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(scope.is_allowed("/p/" + std::to_string(t) + "/" + std::to_string(i)));
    }
  }
}

}  // namespace
}  // namespace lindvor::shell
