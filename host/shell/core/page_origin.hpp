#pragma once
// The fixed origin the page is served from; the same at every start so that
// everything the web view keeps per origin (local storage) carries over.

#include <string_view>

namespace lindvor::shell {

#ifdef _WIN32
// WebView2 hands the host every request of an http origin it filters for; a
// .localhost name is a secure context and never leaves the machine.
inline constexpr std::string_view page_origin = "http://lindvor.localhost";
#else
// WebKitGTK refuses to let the host serve http, so the page has a scheme of its own.
inline constexpr std::string_view page_scheme = "lindvor";
inline constexpr std::string_view page_origin = "lindvor://localhost";
#endif

}  // namespace lindvor::shell
