#include "shell/win32/hresult_text.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell::win32 {
namespace {

TEST(hresult_text, gives_the_systems_description_and_the_code) {
  const std::string text = hresult_text(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(text.ends_with(" (0x80070002)")) << text;
  EXPECT_GT(text.size(), std::string(" (0x80070002)").size()) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  // A code the system has no words for is the code alone.
  EXPECT_EQ(hresult_text(static_cast<HRESULT>(0xA0F01234)), "0xA0F01234");
}

}  // namespace
}  // namespace lindvor::shell::win32
