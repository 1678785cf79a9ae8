#pragma once
// Collects what the shell is built from: the command sets, in order, and the
// handler of the program's own commands.

#include <memory>
#include <vector>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

class AppBuilder {
 public:
  // Until a handler is set, own commands are not handled (the router rejects them).
  AppBuilder();

  // Drops an earlier set of the same name, then appends: at most one set per name.
  AppBuilder& register_set(std::unique_ptr<CommandSet> set);
  // Replaces (and releases) the handler in place.
  AppBuilder& own_command_handler(OwnCommandHandler handler);

  [[nodiscard]] const std::vector<std::unique_ptr<CommandSet>>& sets() const { return m_sets; }
  [[nodiscard]] std::vector<std::unique_ptr<CommandSet>> take_sets() { return std::move(m_sets); }
  [[nodiscard]] OwnCommandHandler take_own_command_handler() { return std::move(m_handler); }

 private:
  std::vector<std::unique_ptr<CommandSet>> m_sets;
  OwnCommandHandler m_handler;
};

}  // namespace lindvor::shell
