/*
 * Turns an HRESULT into text for error lines: its hex code always, after the system's own message
 * for it when one exists.
 */
#include "shell/win32/hresult_text.hpp"

#include <cstdio>
#include <memory>

#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t* memory) const { LocalFree(memory); }
};

}  // namespace

std::string hresult_code(HRESULT result) {
  char code[16];
  // The cast shows a failure code, a negative HRESULT, as its bit pattern, 0x80070005, rather than
  // with a minus sign.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return code;
}

std::string hresult_text(HRESULT result) {
  wchar_t* raw = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&raw), 0,
      nullptr);
  // raw stays null when the system has no message; a buffer it did get is freed with LocalFree on
  // every exit.
  const std::unique_ptr<wchar_t, LocalFreeDeleter> message(raw);
  std::string text = message ? utf8_from_utf16(std::wstring_view(message.get(), length)) : std::string();
  // The system's messages end with a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::string code = hresult_code(result);
  return text.empty() ? code : text + " (" + code + ")";
}

}  // namespace lindvor::shell::win32
