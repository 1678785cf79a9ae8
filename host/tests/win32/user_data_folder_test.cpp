/*
 * Checks that user_data_folder joins LOCALAPPDATA and the app id with one backslash, and fails
 * outright when that variable is unset.
 */
#include "shell/win32/user_data_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lindvor::shell::win32 {
namespace {

TEST(user_data_folder, is_the_local_application_data_folder_joined_with_the_app_id) {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  ASSERT_TRUE(local);
  EXPECT_EQ(user_data_folder("dk.tarvesk.lindvor"), std::wstring(local) + L"\\dk.tarvesk.lindvor");
}

}  // namespace
}  // namespace lindvor::shell::win32
