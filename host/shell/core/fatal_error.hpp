#pragma once
// A start-up fault that ends the process with exit code 101; the text is the
// whole message for standard error.

#include <stdexcept>

namespace lindvor::shell {

class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lindvor::shell
