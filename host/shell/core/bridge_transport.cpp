#include "shell/core/bridge_transport.hpp"

#include <utility>

#include "shell/core/call_origin.hpp"
#include "shell/core/json_depth.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/core/text_codec.hpp"

namespace lindvor::shell {
namespace {

// Runs before any page script. Some web views run it in every frame of every
// origin, so it installs nothing outside the page origin's top frame. The key
// lives only in this closure. Every built-in a call uses is taken now, so that
// a later script that replaces globals or prototypes never sees the key; what
// fetch reads has no prototype, so no inherited getter runs on it.
constexpr std::string_view script_template = R"JS(if (window.top === window && window.location.origin === @ORIGIN@) {
(() => {
  const key = @KEY@;
  const endpoint = @ENDPOINT@;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const getter = (type, name) => uncurry(Object.getOwnPropertyDescriptor(type.prototype, name).get);
  const send = window.fetch.bind(window);
  const HeaderList = Headers;
  const eachHeader = uncurry(Headers.prototype.forEach);
  const headerValue = uncurry(Headers.prototype.get);
  const isOk = getter(Response, "ok");
  const headersOf = getter(Response, "headers");
  const readText = uncurry(Response.prototype.text);
  const readBuffer = uncurry(Response.prototype.arrayBuffer);
  const bufferLength = getter(ArrayBuffer, "byteLength");
  const isView = ArrayBuffer.isView;
  const ByteArray = Uint8Array;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encodeName = encodeURIComponent;
  const isBuffer = (value) => {
    try {
      bufferLength(value);
      return true;
    } catch {
      return false;
    }
  };
  const invoke = async (command, args = {}, options = {}) => {
    const headers = { __proto__: null };
    // The list gives names in lower case, so the two set below replace the caller's.
    eachHeader(new HeaderList((options && options.headers) || {}), (value, name) => { headers[name] = value; });
    headers[@KEY_HEADER@] = key;
    const bytes = isBuffer(args) || isView(args);
    headers["content-type"] = bytes ? @BYTES@ : @JSON@;
    const response = await send(endpoint + encodeName(command), {
      __proto__: null, method: "POST", headers, body: bytes ? args : stringify(args), cache: "no-store",
    });
    if (!isOk(response)) throw await readText(response);
    if (headerValue(headersOf(response), "Content-Type") === @BYTES@) {
      return new ByteArray(await readBuffer(response));
    }
    return parse(await readText(response));
  };
  Object.defineProperty(window, "__lindvorBridge", {
    value: Object.freeze({ invoke }), writable: false, configurable: false,
  });
})();
@SET_SCRIPTS@
}
)JS";

void replace_all(std::string& text, std::string_view token, const std::string& value) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Compares every byte so that the time taken says nothing about the key.
bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    diff = static_cast<unsigned char>(diff | (given[i] ^ expected[i]));
  }
  return diff == 0;
}

constexpr std::string_view invalid_json = "invalid JSON in invoke body";

}  // namespace

void add_request_header(std::map<std::string, std::string>& headers, std::string_view name, std::string value) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  auto [slot, fresh] = headers.try_emplace(std::move(lower), value);
  if (!fresh) slot->second.append(", ").append(value);
}

std::string bridge_start_script(std::string_view launch_key, std::string_view set_scripts) {
  std::string script(script_template);
  replace_all(script, "@ORIGIN@", js_string(page_origin));
  replace_all(script, "@KEY@", js_string(launch_key));
  replace_all(script, "@ENDPOINT@", js_string(std::string(page_origin) + std::string(invoke_path_prefix)));
  replace_all(script, "@KEY_HEADER@", js_string(invoke_key_header));
  replace_all(script, "@BYTES@", js_string(bytes_content_type));
  replace_all(script, "@JSON@", js_string(json_content_type));
  // Last, so that nothing in the sets' scripts is taken for a placeholder.
  replace_all(script, "@SET_SCRIPTS@", std::string(set_scripts));
  return script;
}

DecodedInvoke decode_invoke(TransportRequest request, std::string_view launch_key) {
  const auto key = request.headers.find(std::string(invoke_key_header));
  if (launch_key.empty() || key == request.headers.end() || !same_key(key->second, launch_key)) {
    return DroppedCall{};
  }
  request.headers.erase(key);

  InvokeRequest call;
  call.origin = call_origin(request.page_url, request.headers);

  const std::string_view path = url_path(request.url);
  if (path.substr(0, invoke_path_prefix.size()) != invoke_path_prefix) {
    return InvokeError{"unexpected invoke path"};
  }
  call.command = utf8_lossy(percent_decode(path.substr(invoke_path_prefix.size())));

  std::string content_type;
  if (const auto type = request.headers.find("content-type"); type != request.headers.end()) {
    content_type = type->second;
    request.headers.erase(type);
  }
  if (request.body.size() > max_invoke_body) return InvokeError{std::string(invalid_json)};
  if (content_type == bytes_content_type) {
    call.body = std::move(request.body);
  } else if (request.body.empty()) {
    call.body = nlohmann::json();  // JSON.stringify gave nothing (a function, say)
  } else {
    // Deep values are refused: parsing and destroying one do not recurse, but copying and dumping would.
    auto parsed = parse_json_within_depth(request.body.begin(), request.body.end(), max_invoke_json_depth);
    if (!parsed) return InvokeError{std::string(invalid_json)};
    call.body = std::move(*parsed);
  }
  call.headers = std::move(request.headers);
  return call;
}

TransportResponse encode_answer(const InvokeResponse& answer) {
  if (const auto* json = std::get_if<nlohmann::json>(&answer)) {
    // Invalid UTF-8 inside texts becomes U+FFFD instead of throwing.
    const std::string text = json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return {200, std::string(json_content_type), Bytes(text.begin(), text.end())};
  }
  if (const auto* bytes = std::get_if<Bytes>(&answer)) {
    return {200, std::string(bytes_content_type), *bytes};
  }
  const std::string& text = std::get<InvokeError>(answer).text;
  return {400, "text/plain; charset=utf-8", Bytes(text.begin(), text.end())};
}

}  // namespace lindvor::shell
