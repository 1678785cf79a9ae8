/*
 * Keeps the command sets in registration order with at most one per name, and holds the handler
 * for the program's own commands, which by default handles none.
 */
#include "shell/core/app_builder.hpp"

#include <algorithm>
#include <utility>

namespace lindvor::shell {

AppBuilder::AppBuilder() : m_handler([](InvokeCall&) { return false; }) {}

AppBuilder& AppBuilder::register_set(std::unique_ptr<CommandSet> set) {
  const auto name = set->name();
  // Erasing before appending moves a replaced set to the end of the order.
  std::erase_if(m_sets, [name](const std::unique_ptr<CommandSet>& s) { return s->name() == name; });
  m_sets.push_back(std::move(set));
  return *this;
}

AppBuilder& AppBuilder::own_command_handler(OwnCommandHandler handler) {
  m_handler = std::move(handler);
  return *this;
}

}  // namespace lindvor::shell
