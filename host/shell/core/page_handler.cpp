/*
 * Answers the web view's requests for page files. The request URL is reduced to a percent-decoded
 * path. That path yields candidate keys, tried in turn against the compiled-in table; an HTML hit
 * is re-encoded as UTF-8. The content type comes from sniffing the bytes and otherwise from the
 * extension. A request that no candidate satisfies is answered with status 500 and a plain-text
 * message.
 */
#include "shell/core/page_handler.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "shell/core/text_codec.hpp"

namespace lindvor::shell {
namespace {

// "/" and "\" both separate; empty and "." components vanish, ".." stays.
std::string file_key(std::string_view candidate) {
  std::string key;
  std::size_t start = 0;
  // Using `<=` lets the text after the last separator be processed. Setting start to stop + 1 past
  // the end then stops the loop. Examples: "a//./b\c" gives "/a/b/c", and "" gives "/".
  while (start <= candidate.size()) {
    const std::size_t end = candidate.find_first_of("/\\", start);
    const std::size_t stop = end == std::string_view::npos ? candidate.size() : end;
    const std::string_view component = candidate.substr(start, stop - start);
    if (!component.empty() && component != ".") {
      key.push_back('/');
      key.append(component);
    }
    start = stop + 1;
  }
  return key.empty() ? "/" : key;
}

std::optional<std::pair<std::string, Bytes>> find_file(const PageFileTable& files,
                                                       const std::string& request_path) {
  // For "docs" the candidates are "/docs", "/docs.html", "/docs/index.html" and "/index.html". As
  // a result, any unknown path falls back to the index page when the table has one.
  const std::array<std::string, 4> candidates{request_path, request_path + ".html",
                                              request_path + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    std::string key = file_key(candidate);
    if (auto bytes = files.lookup(key)) return std::pair{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

std::optional<std::string_view> sniff_type(std::span<const std::uint8_t> body) {
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  const std::size_t first = text.find_first_not_of("\t\n\f\r ");
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(first);
  static constexpr std::array<std::string_view, 17> html_starts{
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV", "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",  "<BR", "<P", "<!--"};
  for (const auto start : html_starts) {
    // The size check keeps the following index in range. The tag must be followed by ">" or a
    // space, so "<a href" counts as HTML but "<html" followed by a newline does not.
    if (rest.size() > start.size() && starts_with_ignoring_ascii_case(rest, start) &&
        (rest[start.size()] == '>' || rest[start.size()] == ' ')) {
      return "text/html";
    }
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> signatures{{
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"%PDF-", "application/pdf"},
  }};
  for (const auto& [signature, type] : signatures) {
    // Binary signatures are compared at the very start of the body, without skipping whitespace.
    if (text.substr(0, signature.size()) == signature) return type;
  }
  return std::nullopt;
}

std::string_view type_for_extension(std::string_view request_path) {
  // The last dot anywhere in the path is used, so "a.b/c" gives "b/c". That matches no entry, and
  // it falls back to HTML, as does a path with no dot.
  const std::size_t dot = request_path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ext = request_path.substr(dot + 1);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> table{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const auto& [name, type] : table) {
    if (ext == name) return type;
  }
  return "text/html";
}

}  // namespace

std::string start_url(std::string_view page_setting) {
  std::string url(page_origin);
  url.push_back('/');
  // "index.html" maps to the bare origin plus "/"; any other setting is appended after the slash.
  if (page_setting != "index.html") url.append(page_setting);
  return url;
}

bool is_page_origin_url(std::string_view url) {
  // The origin must be followed directly by "/", so an address that only begins with the origin
  // text is refused.
  return url.starts_with(page_origin) && url.substr(page_origin.size()).starts_with('/');
}

std::string_view url_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos) {
    const std::size_t path_start = url.find('/', scheme_end + 3);
    url = path_start == std::string_view::npos ? std::string_view{} : url.substr(path_start);
  }
  return url.empty() ? std::string_view{"/"} : url;
}

std::string content_type_for(std::string_view request_path, std::span<const std::uint8_t> body) {
  // SVG requests always take their type from the extension, never from sniffing.
  if (!request_path.ends_with(".svg")) {
    if (const auto sniffed = sniff_type(body)) return std::string(*sniffed);
  }
  return std::string(type_for_extension(request_path));
}

PageResponse serve_page(const PageFileTable& files, std::string_view request_url) {
  std::string_view path = url_path(request_url);
  // Only one trailing slash is removed, so "/" becomes empty and is then served as "index.html".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string request_path = utf8_lossy(percent_decode(path));
  if (request_path.empty()) {
    request_path = "index.html";
  } else if (request_path.front() == '/') {
    request_path.erase(0, 1);
  }

  auto found = find_file(files, request_path);
  if (!found) {
    const std::string text = "asset not found: " + request_path;
    return {500, "text/plain", std::string(page_origin), Bytes(text.begin(), text.end())};
  }
  auto& [key, bytes] = *found;
  // The decision uses the key that was found, so "docs" served from "/docs.html" is re-encoded
  // too.
  if (key.ends_with(".html")) {
    const std::string text =
        utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes.assign(text.begin(), text.end());
  }
  // The type uses the requested path, not the key found, so an extensionless request sniffs the
  // body or else gets "text/html".
  std::string type = content_type_for(request_path, bytes);
  return {200, std::move(type), std::string(page_origin), std::move(bytes)};
}

}  // namespace lindvor::shell
