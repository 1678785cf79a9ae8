/*
 * Makes a randomly named folder under the system temp path when constructed and deletes it with
 * everything in it when destroyed. Copying is deleted, so only one object removes a given folder.
 */
#pragma once
// A fresh folder under the system's temp folder, removed afterwards.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace lindvor::test {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("lindvor-test-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ignored;
    // Owner rights are given back to the folder itself first, so a test that left it read-only
    // does not stop the removal. Errors are ignored so the destructor never throws.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

}  // namespace lindvor::test
