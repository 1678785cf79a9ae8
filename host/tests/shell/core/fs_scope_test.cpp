#include "shell/core/fs_scope.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "config/grant_table.hpp"

namespace lindvor::shell {
namespace {

AccessAuthority with_global_fs_scope(Scope scope) {
  GrantTable table = config::build_grant_table();
  table.global_scopes["fs"] = std::move(scope);
  return AccessAuthority({}, std::move(table));
}

const AccessAuthority& product_access() {
  static const AccessAuthority access({}, config::build_grant_table());
  return access;
}

TEST(fs_scope, compiled_in_scope_admits_nothing) {
  const FsScope scope(product_access());
  for (const char* path : {"/", "/home", "/tmp/x.ics", "x.ics", ""}) EXPECT_FALSE(scope.is_allowed(path)) << path;
}

TEST(fs_scope, admitted_file_matches_itself_only) {
  FsScope scope(product_access());
  scope.admit_file("/home/vagt/roster.ics");
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/home/vagt/roster.ics", true},
      {"/home/vagt//roster.ics", true},  // the same components
      {"/home/vagt/roster.ics.bak", false},
      {"/home/vagt/roster.ic", false},
      {"/home/vagt", false},
      {"/home/vagt/", false},
      {"/home/vagt/roster.ics/x", false},
      {"/home/vagt/./roster.ics", false},
      {"/home/vagt/other/../roster.ics", false},
      {"home/vagt/roster.ics", false},
      {"/HOME/vagt/roster.ics", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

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
  const AccessAuthority access = with_global_fs_scope({{{"/srv/**"}, {"/srv/a*.txt"}}, {{"/srv/secret/*"}}});
  FsScope scope(access);
  scope.admit_file("/srv/secret/key");
  const std::vector<std::pair<const char*, bool>> rows = {
      {"/srv/x/y", true},          {"/srv/secret/key", false}, {"/srv/secret/sub/key", true},
      {"/srv/abc.txt", true},      {"/other/abc.txt", false},
  };
  for (const auto& [path, allowed] : rows) EXPECT_EQ(scope.is_allowed(path), allowed) << path;
}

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
