/*
 * Sends each bridge call to the program's own handler or, for "plugin:" names, to the command set
 * named before the "|". When the access table refuses the call or nothing claims it, the call gets
 * an error answer. Owned sets are walked in the order given.
 */
#include "shell/core/router.hpp"

#include <algorithm>

namespace lindvor::shell {

namespace {

constexpr std::string_view plugin_prefix = "plugin:";

void reject(InvokeCall& call, std::string text) { call.respond(InvokeError{std::move(text)}); }

}  // namespace

Router::Router(const AccessAuthority& access, std::vector<std::unique_ptr<CommandSet>> sets,
               OwnCommandHandler own)
    : m_access(access), m_sets(std::move(sets)), m_own(std::move(own)) {}

bool Router::allowed(const InvokeRequest& request) const {
  return m_access
      .resolve_access(request.command, request.window_label, request.webview_label, request.origin)
      .has_value();
}

void Router::route(InvokeCall call) {
  const std::string_view command = call.request.command;
  if (command.starts_with(plugin_prefix)) {
    route_plugin(call);
    return;
  }
  // Own commands are exempt from the table only when the embedded page itself calls them.
  const bool checked = call.request.origin.kind == OriginKind::remote || m_access.check_own_commands();
  if (checked && !allowed(call.request)) {
    reject(call, "Command " + call.request.command + " not allowed by ACL");
    return;
  }
  // A missing handler and a handler that returns false both end as "not found".
  if (!m_own || !m_own(call)) reject(call, "Command " + call.request.command + " not found");
}

void Router::route_plugin(InvokeCall& call) {
  // "plugin:dialog|open" splits into set "dialog" and command "open"; with no "|" the whole rest
  // is the set name and the command is empty.
  const std::string_view rest = std::string_view(call.request.command).substr(plugin_prefix.size());
  const auto bar = rest.find('|');
  const std::string_view set_name = rest.substr(0, bar);
  const std::string command(bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1));
  // The check runs on the full command text before any set is looked up, so a refused call gets
  // the same answer whether its set exists or not.
  if (!allowed(call.request)) {
    reject(call, "Command " + call.request.command + " not allowed by ACL");
    return;
  }
  // With two sets of the same name, the first registered wins.
  const auto set = std::find_if(m_sets.begin(), m_sets.end(),
                                [set_name](const auto& s) { return s->name() == set_name; });
  if (set == m_sets.end()) {
    reject(call, "plugin " + std::string(set_name) + " not found");
    return;
  }
  if (!(*set)->dispatch(command, call)) reject(call, "Command " + command + " not found");
}

void Router::initialise_sets(const ShellServices& services) {
  for (const auto& set : m_sets) set->initialise(services);
}

std::string Router::start_scripts() const {
  std::string scripts;
  for (const auto& set : m_sets) scripts += set->start_script();
  return scripts;
}

}  // namespace lindvor::shell
