/*
 * Checks how a message box's custom buttons map to ids and back to labels. The ids for the first
 * four button positions must differ from each other and from every standard dialog result. Any id
 * that is not a shown button answers with the last label, or "Ok" when there are no labels.
 */
#include "shell/win32/message_buttons.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

namespace lindvor::shell::win32 {
namespace {

TEST(message_buttons, ids_stay_clear_of_the_dialogs_own_answers) {
  std::set<int> ids;
  // A set drops duplicates, so a size of four proves the four ids are distinct.
  for (std::size_t i = 0; i < 4; ++i) ids.insert(message_button_id(i));
  EXPECT_EQ(ids.size(), 4u);
  for (const int own : {0, IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE, IDHELP}) {
    EXPECT_FALSE(ids.contains(own)) << own;
  }
}

TEST(message_buttons, a_button_answers_its_label_and_closing_the_last) {
  const std::vector<std::string> labels = {"Yes", "No", "Cancel"};
  EXPECT_EQ(label_of_button(labels, message_button_id(0)), "Yes");
  EXPECT_EQ(label_of_button(labels, message_button_id(1)), "No");
  EXPECT_EQ(label_of_button(labels, message_button_id(2)), "Cancel");
  // Closed by Escape or the close button, or never shown.
  for (const int id : {IDCANCEL, IDOK, 0, -1, message_button_id(3), message_button_id(0) - 1}) {
    // message_button_id(3) has no fourth label and message_button_id(0) - 1 lies below the range,
    // so both fall outside the shown buttons and answer with the last label, just like Escape.
    EXPECT_EQ(label_of_button(labels, id), "Cancel") << id;
  }
  EXPECT_EQ(label_of_button({"Ok"}, IDCANCEL), "Ok");
  EXPECT_EQ(label_of_button({"Gem \xC3\xA6ndringer"}, message_button_id(0)), "Gem \xC3\xA6ndringer");
  // With no labels at all there is no last label to fall back on, so the answer is "Ok".
  EXPECT_EQ(label_of_button({}, IDOK), "Ok");
}

}  // namespace
}  // namespace lindvor::shell::win32
