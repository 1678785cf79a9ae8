#pragma once
// Runs a JavaScript module in Node.js, for the scripts the host hands the web view.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace lindvor::test {

// What the module wrote on standard output and error; "<no node>" where Node.js is
// not installed (under Wine, say), "<node failed: ...>" when the module failed.
inline std::string run_in_node(const std::string& module) {
#ifdef _WIN32
  constexpr const char* probe = "node --version > NUL 2>&1";
#else
  constexpr const char* probe = "node --version > /dev/null 2>&1";
#endif
  if (std::system(probe) != 0) return "<no node>";
  const TempDir dir;
  const std::filesystem::path script = dir / "module.mjs";
  const std::filesystem::path out = dir / "out.txt";
  std::ofstream(script) << module;
  const bool ran = std::system(("node \"" + script.string() + "\" > \"" + out.string() + "\" 2>&1").c_str()) == 0;
  std::ifstream in(out);
  const std::string output(std::istreambuf_iterator<char>(in), {});
  return ran ? output : "<node failed: " + output + ">";
}

}  // namespace lindvor::test
