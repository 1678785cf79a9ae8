#pragma once
// One running instance per session: a later start hands over to the first and ends.

#include <string>
#include <string_view>

namespace lindvor::shell::win32 {

// True for the first instance in this session, which keeps the claim until the process
// ends. False when another instance holds it; that instance's window (the top-level
// window of class `window_class`) has then been restored if minimised and brought to
// the front, and the caller ends with 0. Where no claim can be made at all, the
// instance runs alone: true.
[[nodiscard]] bool claim_single_instance(std::string_view app_id, std::wstring_view window_class);

}  // namespace lindvor::shell::win32
