#pragma once
// Addresses under, and just beside, the page origin of the platform the tests run on.

#include <cctype>
#include <string>
#include <string_view>

#include "shell/core/page_origin.hpp"

namespace lindvor::test {

inline std::string page_url(std::string_view path) { return std::string(shell::page_origin).append(path); }

// The origin in upper case: the same place to a browser, another origin to an exact comparison.
inline std::string page_origin_in_upper_case() {
  std::string origin(shell::page_origin);
  for (char& c : origin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return origin;
}

// The origin with user information before its host: "scheme://user@host".
inline std::string page_origin_with_user(std::string_view user) {
  std::string origin(shell::page_origin);
  return origin.insert(origin.find("://") + 3, std::string(user) + "@");
}

}  // namespace lindvor::test
