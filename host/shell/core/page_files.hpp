#pragma once
// The page files compiled into the executable, brotli-compressed.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

struct PageFileRecord {
  std::string_view path;                     // "/index.html", "/assets/…"
  std::span<const std::uint8_t> compressed;  // one brotli stream
};

// Read-only for the life of the process; no lock needed.
struct PageFileTable {
  std::span<const PageFileRecord> records;
  // Content-security-policy hashes; consulted only when a policy is configured (none is).
  std::vector<std::string> script_hashes;
  std::map<std::string, std::vector<std::string>> page_hashes;

  // Plain bytes of the file whose key equals `path` exactly, decompressed anew on
  // every call; nothing when the path is unknown or its bytes fail to decompress.
  [[nodiscard]] std::optional<Bytes> lookup(std::string_view path) const;
};

}  // namespace lindvor::shell
