#pragma once
// Readable names for parameterised cases: the case's text with every byte outside
// [A-Za-z0-9] turned into '_', prefixed by its index so names stay unique.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace lindvor::test {

inline std::string param_name(std::size_t index, const std::string& text) {
  std::string name = std::to_string(index) + "_";
  for (const char c : text) name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
  return name;
}

}  // namespace lindvor::test
