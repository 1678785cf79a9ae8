#pragma once
// The one place an HRESULT becomes text.

#include <windows.h>

#include <string>

namespace lindvor::shell::win32 {

// The code alone: "0x80070005".
[[nodiscard]] std::string hresult_code(HRESULT result);

// The system's description of `result` followed by its code: "Access is denied. (0x80070005)".
[[nodiscard]] std::string hresult_text(HRESULT result);

}  // namespace lindvor::shell::win32
