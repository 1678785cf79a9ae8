/*
 * Allows page-origin addresses and a frame's inline about:srcdoc document only.
 */
#include "shell/core/navigation_policy.hpp"

#include "shell/core/page_handler.hpp"

namespace lindvor::shell {

bool may_navigate_to(std::string_view url) { return is_page_origin_url(url) || url == "about:srcdoc"; }

}  // namespace lindvor::shell
