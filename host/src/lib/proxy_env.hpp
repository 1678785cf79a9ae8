#pragma once

#include <string>
#include <string_view>

namespace lindvor::host {

// Empty texts mean: connect directly, and no host is exempt.
struct ProxySettings {
  std::string proxy;
  std::string no_proxy;  // comma-separated hosts reached directly
};

// Reads HTTP_PROXY / HTTPS_PROXY / ALL_PROXY / NO_PROXY (upper case first, lower case when
// unset) for a URL of the given scheme. None is read when REQUEST_METHOD is set: in a CGI
// context the request header "Proxy:" would arrive as HTTP_PROXY and steer the download.
[[nodiscard]] ProxySettings proxy_from_environment(std::string_view scheme);

}  // namespace lindvor::host
