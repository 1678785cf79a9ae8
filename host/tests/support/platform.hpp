#pragma once
// Where the platform under test differs from POSIX in what a file-system test can do; a
// test uses the Windows form of its case or skips that case alone, with the reason.

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/core/file_io.hpp"
#include "tests/support/temp_dir.hpp"

namespace lindvor::test {

#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

// The file URL of a local path, its path part not percent-encoded: file:///C:/dir/name
// on Windows, file:///dir/name elsewhere.
inline std::string file_url(const std::filesystem::path& path) {
  if constexpr (on_windows) return "file:///" + shell::utf8_from_path(path.generic_u8string());
  return "file://" + shell::utf8_from_path(path);
}

// MinGW's standard library makes no symbolic links (and Windows wants a privilege for them).
inline bool symbolic_links_available() {
  const TempDir dir;
  std::error_code error;
  std::filesystem::create_symlink("target", dir / "link", error);
  return !error;
}

}  // namespace lindvor::test
