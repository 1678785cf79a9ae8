#pragma once
// Runs a JavaScript module in Node.js, for the scripts the host hands the web view.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace lindvor::test {

// What the module wrote on standard output and error; "<no node>" where Node.js is
// not installed (under Wine, say), "<node failed: ...>" when the module failed.
inline std::string run_in_node(const std::string& module) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  constexpr const char* probe = "node --version > NUL 2>&1";
#else
  constexpr const char* probe = "node --version > /dev/null 2>&1";
#endif
  if (std::system(probe) != 0) return "<no node>";
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("lindvor-node-" + std::to_string(random()));
  fs::create_directories(dir);
  std::ofstream(dir / "module.mjs") << module;
  const fs::path out = dir / "out.txt";
  const bool ran =
      std::system(("node \"" + (dir / "module.mjs").string() + "\" > \"" + out.string() + "\" 2>&1").c_str()) == 0;
  std::string output;
  {
    std::ifstream in(out);
    output.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ran ? output : "<node failed: " + output + ">";
}

}  // namespace lindvor::test
