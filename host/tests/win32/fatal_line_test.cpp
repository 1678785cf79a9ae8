#include "shell/core/fatal_line.hpp"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "shell/win32/wide_text.hpp"

namespace lindvor::shell {
namespace {

TEST(fatal_line, redirected_it_is_the_messages_bytes_and_a_line_feed) {
  for (const std::string message : {"Failed to setup app: Access denied. (0x80070005)",
                                    "Failed to setup app: Adgang n\xC3\xA6gtet. (0x80070005)",
                                    "not UTF-8: \xE6\xF8\xE5", ""}) {
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    write_fatal_line(file, message);
    std::rewind(file);
    std::string written(message.size() + 8, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_EQ(written, message + "\n");
  }
}

// A console reads bytes in its own code page: UTF-8 there would show "nÃ¦gtet".
TEST(fatal_line_death, a_console_shows_the_message_as_given_and_goes_to_the_next_line) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A console of the child's own: under Wine it starts with one that makes no screen buffers.
        FreeConsole();
        AllocConsole();
        // A screen buffer of its own, never shown; the child's standard error stays the test's.
        HANDLE buffer =
            CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        std::FILE* console = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(buffer), _O_TEXT), "w");
        write_fatal_line(console, "Failed to setup app: Adgang n\xC3\xA6gtet. \xC3\xA6\xC3\xB8\xC3\xA5");
        std::fflush(console);

        std::wstring row(80, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(buffer, row.data(), static_cast<DWORD>(row.size()), COORD{0, 0}, &read);
        row.resize(row.find_last_not_of(L' ') + 1);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(buffer, &info);
        std::fprintf(stderr, "%s\ncursor at %d,%d\n", win32::utf8_from_utf16(row).c_str(), info.dwCursorPosition.X,
                     info.dwCursorPosition.Y);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^Failed to setup app: Adgang n\xC3\xA6gtet\\. \xC3\xA6\xC3\xB8\xC3\xA5\r?\ncursor at 0,1\r?\n$");
}

}  // namespace
}  // namespace lindvor::shell
