#pragma once
// A small page-file table made in the test: real brotli streams, optionally corrupt.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <brotli/encode.h>

#include "shell/core/page_files.hpp"

namespace lindvor::test {

inline std::vector<std::uint8_t> brotli(const std::string& plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data());
  out.resize(size);
  return out;
}

// Owns the bytes the table's records point into.
class PageFixture {
 public:
  // `corrupt` names paths whose stream is cut short.
  PageFixture(const std::map<std::string, std::string>& files, const std::vector<std::string>& corrupt = {}) {
    for (const auto& [path, plain] : files) {
      m_paths.push_back(path);
      auto packed = brotli(plain);
      for (const auto& bad : corrupt) {
        if (bad == path) packed.resize(packed.size() / 2);
      }
      m_bytes.push_back(std::move(packed));
    }
    for (std::size_t i = 0; i < m_paths.size(); ++i) m_records.push_back({m_paths[i], m_bytes[i]});
  }
  PageFixture(const PageFixture&) = delete;
  PageFixture& operator=(const PageFixture&) = delete;

  [[nodiscard]] shell::PageFileTable table() const { return {m_records, {}, {}}; }

 private:
  std::vector<std::string> m_paths;
  std::vector<std::vector<std::uint8_t>> m_bytes;
  std::vector<shell::PageFileRecord> m_records;
};

}  // namespace lindvor::test
