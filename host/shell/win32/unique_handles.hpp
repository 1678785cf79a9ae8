#pragma once
// Owners for what Windows hands out to be released later.

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <type_traits>

namespace lindvor::shell::win32 {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct CoTaskMemFreer {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
// A text that a COM call allocated for its caller.
using CoTaskMemText = std::unique_ptr<wchar_t, CoTaskMemFreer>;

}  // namespace lindvor::shell::win32
