#pragma once
// Where the web view may go. Pure.

#include <string_view>

namespace lindvor::shell {

// True for addresses under the page origin and for a frame's inline document
// (about:srcdoc), which loads nothing. The web view cannot tell the top frame
// from an inner one before it loads, so this holds for every frame.
[[nodiscard]] bool may_navigate_to(std::string_view url);

}  // namespace lindvor::shell
