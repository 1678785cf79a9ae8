/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page calls: each call is first asked for
 * the output size, then run again to fill a buffer of exactly that size.
 */
#include "shell/win32/utf16.hpp"

#include <climits>
#include <stdexcept>

namespace lindvor::shell::win32 {
namespace {

// The Windows calls take int lengths, so a longer text throws instead of being cut short.
int checked_length(std::size_t size) {
  if (size > INT_MAX) throw std::length_error("text too long for Windows");
  return static_cast<int>(size);
}

}  // namespace

std::wstring to_utf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = checked_length(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = checked_length(text.size());
  std::string narrow(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), static_cast<int>(narrow.size()), nullptr,
                      nullptr);
  return narrow;
}

// Takes ownership of a COM-allocated text and frees it after converting; a null pointer gives an
// empty string.
std::string take_utf8(LPWSTR text) {
  const CoTaskMemText owned(text);
  return owned ? to_utf8(owned.get()) : std::string();
}

}  // namespace lindvor::shell::win32
