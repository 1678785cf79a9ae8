#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace lindvor::host {

// A download fails when connecting (TLS included) takes longer than this...
inline constexpr std::chrono::milliseconds download_connect_timeout = std::chrono::seconds(30);
// ...or when less than a byte a second arrives for this long, head or body...
inline constexpr std::chrono::seconds download_stall_timeout{60};
// ...or when it has not ended this long after it started, however steadily bytes arrive.
inline constexpr std::chrono::milliseconds download_total_timeout = std::chrono::minutes(10);

// Carries the exact text the page receives as the rejection of its call.
struct FetchFailure {
  std::string text;
};

using FetchResult = std::variant<std::string /* body as UTF-8 text */, FetchFailure>;

struct FetchOptions {  // tests only; the app uses the defaults
  std::optional<std::string> ca_bundle_pem;  // replaces the compiled-in roots (a test CA)
  std::chrono::milliseconds connect_timeout = download_connect_timeout;
  std::chrono::seconds stall_timeout = download_stall_timeout;
  std::chrono::milliseconds total_timeout = download_total_timeout;
};

// Blocking; builds a fresh client per call; never throws for network or input problems.
// Proxy variables are read from the environment on every call.
[[nodiscard]] FetchResult fetch_ics(const std::string& url, const FetchOptions& options = {});

}  // namespace lindvor::host
