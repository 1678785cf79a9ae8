/*
 * Parses version strings and absolute URLs into their parts, rejecting any text outside the
 * accepted forms with std::invalid_argument. It also finds the settings of the window labelled
 * "main" and compares whole application contexts. Page-file tables compare by the identity of the
 * compiled-in bytes they point to, not by reading those bytes.
 */
#include "shell/core/app_context.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace lindvor::shell {

namespace {

bool is_alnum_or_hyphen(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
}

// An empty text is not digits, so an empty version part or port fails.
bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  // Rejects text that from_chars cannot fully consume and values out of range for Number, e.g.
  // "70000" as a std::uint16_t.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones in a
// pre-release carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // A leading, trailing or doubled dot yields an empty part and fails.
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_alnum_or_hyphen)) return false;
    // With the flag, "rc.01" fails while "rc.1" and "rc.0a" pass; build identifiers may keep
    // leading zeros.
    if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::uint64_t version_number(std::string_view part, std::string_view whole) {
  const auto value = parse_number<std::uint64_t>(part);
  // Rejects "01" and anything above 2^64 - 1; a lone "0" passes.
  if (!is_digits(part) || (part.size() > 1 && part[0] == '0') || !value) {
    throw std::invalid_argument("invalid version: " + std::string(whole));
  }
  return *value;
}

}  // namespace

SemVer SemVer::parse(std::string_view text) {
  const auto fail = [&]() { return std::invalid_argument("invalid version: " + std::string(text)); };
  SemVer version;
  std::string_view rest = text;
  // The build is cut off first, at the first '+', so a '-' inside it is not taken for a
  // pre-release: "1.2.3-rc.1+b-5" gives build "b-5", pre-release "rc.1" and core "1.2.3".
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) throw fail();
    rest = rest.substr(0, plus);
  }
  if (const std::size_t minus = rest.find('-'); minus != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(minus + 1));
    if (!valid_identifiers(version.pre_release, true)) throw fail();
    rest = rest.substr(0, minus);
  }
  const std::size_t first = rest.find('.');
  const std::size_t second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos) throw fail();
  version.major = version_number(rest.substr(0, first), text);
  version.minor = version_number(rest.substr(first + 1, second - first - 1), text);
  version.patch = version_number(rest.substr(second + 1), text);
  return version;
}

Url Url::parse(std::string_view text) {
  const auto fail = [&]() { return std::invalid_argument("invalid URL: " + std::string(text)); };
  const std::size_t separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0 ||
      std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
    throw fail();
  }
  Url url;
  // Each scheme byte must be a letter, digit, '+', '-' or '.', and is lowercased; the leading
  // letter was checked above.
  for (const char c : text.substr(0, separator)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') throw fail();
    url.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  const std::string_view after = text.substr(separator + 3);
  const std::size_t slash = after.find('/');
  // The authority runs to the first '/', so a '?' or '#' before any slash lands in the host and
  // fails its check; user info and bracketed IPv6 hosts fail the same way.
  const std::string_view authority = after.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(after.substr(slash));

  const std::size_t colon = authority.find(':');
  // The host keeps its case; only the scheme is lowercased.
  url.host = std::string(authority.substr(0, colon));
  const bool host_ok = !url.host.empty() && std::all_of(url.host.begin(), url.host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
  });
  if (!host_ok) throw fail();
  if (colon != std::string_view::npos) {
    const std::string_view port_text = authority.substr(colon + 1);
    const auto port = parse_number<std::uint16_t>(port_text);
    // An empty port, as in "host:", or one holding a further colon fails.
    if (!is_digits(port_text) || !port) throw fail();
    url.port = *port;
  }
  return url;
}

const WindowSettings& main_window_settings(const AppSettings& settings) {
  const auto main = std::find_if(settings.windows.begin(), settings.windows.end(),
                                 [](const WindowSettings& w) { return w.label == "main"; });
  if (main == settings.windows.end()) throw std::runtime_error("no settings for the window `main`");
  // Returns the first window labelled "main" by reference into settings, so the reference must not
  // outlive them.
  return *main;
}

namespace {

bool same_page_files(const PageFileTable* a, const PageFileTable* b) {
  // Two absent tables are equal; one absent and one present are not.
  if (a == nullptr || b == nullptr) return a == b;
  // Records match by path and by pointing at the very same compressed bytes, not by comparing
  // their contents.
  const auto same_record = [](const PageFileRecord& x, const PageFileRecord& y) {
    return x.path == y.path && x.compressed.data() == y.compressed.data() &&
           x.compressed.size() == y.compressed.size();
  };
  return std::equal(a->records.begin(), a->records.end(), b->records.begin(), b->records.end(),
                    same_record) &&
         a->script_hashes == b->script_hashes && a->page_hashes == b->page_hashes;
}

}  // namespace

bool operator==(const AppContext& a, const AppContext& b) {
  // Page files go through same_page_files because comparing the unique_ptrs would compare only the
  // tables' addresses.
  return a.settings == b.settings && same_page_files(a.page_files.get(), b.page_files.get()) &&
         a.window_icon == b.window_icon && a.package == b.package && a.access == b.access;
}

}  // namespace lindvor::shell
