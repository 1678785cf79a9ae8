#pragma once
// The page side and the wire form of the bridge: the start script that defines
// window.__lindvorBridge, how a POST to the page scheme becomes an InvokeRequest,
// and how an answer becomes a response. Pure; the platform adapter moves bytes.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

inline constexpr std::string_view invoke_path_prefix = "/__lindvor/invoke/";
inline constexpr std::string_view invoke_key_header = "lindvor-invoke-key";
inline constexpr std::string_view bytes_content_type = "application/octet-stream";
inline constexpr std::string_view json_content_type = "application/json";
// Larger bodies, and JSON nested deeper, are refused before routing.
inline constexpr std::size_t max_invoke_body = 128 * 1024 * 1024;
inline constexpr int max_invoke_json_depth = 64;

// Defines the bridge object holding `launch_key`, followed by `set_scripts`; both
// only in the top frame of a page of the page origin.
[[nodiscard]] std::string bridge_start_script(std::string_view launch_key,
                                              std::string_view set_scripts);

struct TransportRequest {
  std::string_view url;       // the request's own URL
  std::string_view page_url;  // the URL of the page that sent it
  std::map<std::string, std::string> headers;  // names in lower case
  Bytes body;
};

// Adds a header of the web view's request as TransportRequest keeps them: the name in
// ASCII lower case, and the values of a name that repeats joined by ", ".
void add_request_header(std::map<std::string, std::string>& headers, std::string_view name, std::string value);

// A call whose key is missing or wrong: never answered.
struct DroppedCall {};

// A decoded call, an immediate failure (the key was right but the call is not
// readable), or a dropped call.
using DecodedInvoke = std::variant<InvokeRequest, InvokeError, DroppedCall>;

// Checks the key first, then decides the origin, before anything else is read.
[[nodiscard]] DecodedInvoke decode_invoke(TransportRequest request, std::string_view launch_key);

struct TransportResponse {
  int status = 200;
  std::string content_type;
  Bytes body;
};

// JSON and bytes answer with 200 and their type; a failure with 400 and the text.
[[nodiscard]] TransportResponse encode_answer(const InvokeResponse& answer);

}  // namespace lindvor::shell
