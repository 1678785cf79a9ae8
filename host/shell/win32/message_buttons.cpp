/*
 * Numbers task-dialog buttons from 100 up and turns an id the dialog returns back into its label.
 */
#include "shell/win32/message_buttons.hpp"

namespace lindvor::shell::win32 {
namespace {

constexpr int first_button_id = 100;

}  // namespace

int message_button_id(std::size_t index) { return first_button_id + static_cast<int>(index); }

std::string label_of_button(const std::vector<std::string>& labels, int id) {
  if (labels.empty()) return "Ok";
  // An id below 100 is caught by the id check below, not by this index.
  const auto index = static_cast<std::size_t>(id - first_button_id);
  if (id >= first_button_id && index < labels.size()) return labels[index];
  return labels.back();
}

}  // namespace lindvor::shell::win32
