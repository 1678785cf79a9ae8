/*
 * Classifies a bridge call: a page outside the page origin is remote by its URL; inside it, a
 * differing Origin header makes it remote instead.
 */
#include "shell/core/call_origin.hpp"

#include "shell/core/page_handler.hpp"

namespace lindvor::shell {

Origin call_origin(std::string_view page_url, const std::map<std::string, std::string>& headers) {
  if (!is_page_origin_url(page_url)) return {OriginKind::remote, std::string(page_url)};
  const auto origin = headers.find("origin");
  if (origin != headers.end() && origin->second != page_origin) return {OriginKind::remote, origin->second};
  return {OriginKind::local, {}};
}

}  // namespace lindvor::shell
