#pragma once
// Where the web view keeps its profile, local storage included.

#include <optional>
#include <string>
#include <string_view>

namespace lindvor::shell::win32 {

// The user's local application-data folder joined with `app_id`; nothing when the
// system cannot name that folder, and the runtime then takes its own default.
[[nodiscard]] std::optional<std::wstring> user_data_folder(std::string_view app_id);

}  // namespace lindvor::shell::win32
