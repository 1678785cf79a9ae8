#pragma once
// The part of the WHATWG URL Standard that a download needs: parsing an absolute
// URL (no base URL) and serialising it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindvor::host {

struct Url {
  std::string scheme;    // lower case, without the ':'
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  std::optional<std::string> host;  // serialised: ASCII domain, IPv4, [IPv6] or opaque host
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  bool has_opaque_path = false;
  std::vector<std::string> path_segments;  // when the path is a list
  std::string opaque_path;                 // when has_opaque_path
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  [[nodiscard]] bool is_special() const;
  [[nodiscard]] std::string serialize() const;
};

// Empty when the text is not an absolute URL.
[[nodiscard]] std::optional<Url> parse_url(std::string_view input);

}  // namespace lindvor::host
