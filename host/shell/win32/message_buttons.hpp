#pragma once
// The message box's buttons as task-dialog buttons, and the answer a closed box gives.

#include <cstddef>
#include <string>
#include <vector>

namespace lindvor::shell::win32 {

// The id of the button at `index`, left to right. The ids stay clear of IDOK, IDCANCEL
// and the other ids a task dialog answers of its own.
[[nodiscard]] int message_button_id(std::size_t index);

// The label of the button with `id`. Any other id means the box was closed without a
// button (Escape, the close button, Alt+F4) and counts as the last button; a box without
// labels shows the system's OK button and answers "Ok".
[[nodiscard]] std::string label_of_button(const std::vector<std::string>& labels, int id);

}  // namespace lindvor::shell::win32
