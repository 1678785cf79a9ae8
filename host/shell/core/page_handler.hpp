#pragma once
// Answers the web view's requests for the embedded page files. Pure: the answer
// depends on the request URL and the table alone.

#include <span>
#include <string>
#include <string_view>

#include "shell/core/page_files.hpp"
#include "shell/core/page_origin.hpp"

namespace lindvor::shell {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::string allow_origin;
  Bytes body;
};

// The address a window opens for its page setting.
[[nodiscard]] std::string start_url(std::string_view page_setting);

// True when `url` lies under the page origin (the origin followed by "/").
[[nodiscard]] bool is_page_origin_url(std::string_view url);

// The path part of `url` after "scheme://authority", cut at "?" or "#"; "/" when empty.
[[nodiscard]] std::string_view url_path(std::string_view url);

[[nodiscard]] std::string content_type_for(std::string_view request_path,
                                           std::span<const std::uint8_t> body);

[[nodiscard]] PageResponse serve_page(const PageFileTable& files, std::string_view request_url);

}  // namespace lindvor::shell
