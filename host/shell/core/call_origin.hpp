#pragma once
// Decides where a bridge call comes from. Pure.

#include <map>
#include <string>
#include <string_view>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

// Local only when the page that sent the call lies under the page origin and
// the request's Origin header, if it has one, names exactly that origin; the
// web view sends one from a frame of another origin ("null" from an opaque one).
// A remote origin carries the page's URL, or else the header's text.
[[nodiscard]] Origin call_origin(std::string_view page_url,
                                 const std::map<std::string, std::string>& headers);

}  // namespace lindvor::shell
