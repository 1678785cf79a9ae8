/*
 * Picks the proxy for one URL scheme, and the exemption list, from the environment: the scheme's
 * own variable first, then ALL_PROXY, with each upper-case name tried before its lower-case twin.
 */
#include "src/lib/proxy_env.hpp"

#include <cstdlib>
#include <optional>

namespace lindvor::host {
namespace {

std::optional<std::string> variable(const char* upper, const char* lower) {
  // A variable set to the empty text still counts as set. So HTTPS_PROXY="" hides https_proxy and
  // ALL_PROXY, and the result has no proxy.
  if (const char* value = std::getenv(upper)) return value;
  if (const char* value = std::getenv(lower)) return value;
  return std::nullopt;
}

}  // namespace

ProxySettings proxy_from_environment(std::string_view scheme) {
  if (std::getenv("REQUEST_METHOD") != nullptr) return {};
  auto proxy = scheme == "https" ? variable("HTTPS_PROXY", "https_proxy")
                                 : variable("HTTP_PROXY", "http_proxy");
  if (!proxy) proxy = variable("ALL_PROXY", "all_proxy");
  return {proxy.value_or(""), variable("NO_PROXY", "no_proxy").value_or("")};
}

}  // namespace lindvor::host
