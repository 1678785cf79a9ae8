#pragma once

#include <optional>
#include <string>
#include <variant>

namespace lindvor::host {

// Carries the exact text the page receives as the rejection of its call.
struct FetchFailure {
  std::string text;
};

using FetchResult = std::variant<std::string /* body as UTF-8 text */, FetchFailure>;

struct FetchOptions {  // tests only; the app uses the defaults
  std::optional<std::string> ca_bundle_pem;  // replaces the compiled-in roots (a test CA)
};

// Blocking; builds a fresh client per call; never throws for network or input problems.
// Proxy variables are read from the environment on every call.
[[nodiscard]] FetchResult fetch_ics(const std::string& url, const FetchOptions& options = {});

}  // namespace lindvor::host
