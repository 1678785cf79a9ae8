#pragma once
// A command set whose initialisation fails: the shell's build must end the start.

#include <stdexcept>
#include <string_view>

#include "shell/core/invoke.hpp"

namespace lindvor::test {

class FailingSet final : public shell::CommandSet {
 public:
  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  void initialise(const shell::ShellServices&) override { throw std::runtime_error("no dialog service"); }
  bool dispatch(std::string_view, shell::InvokeCall&) override { return false; }
};

}  // namespace lindvor::test
