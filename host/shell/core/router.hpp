#pragma once
// Routes each bridge call: own commands to the program's handler, "plugin:"
// commands through the permission check to their command set.

#include <memory>
#include <string>
#include <vector>

#include "shell/core/acl.hpp"
#include "shell/core/invoke.hpp"

namespace lindvor::shell {

class Router {
 public:
  Router(const AccessAuthority& access, std::vector<std::unique_ptr<CommandSet>> sets,
         OwnCommandHandler own);

  // Answers exactly once, now or later, from any thread. The call's key and
  // origin have been settled by the transport.
  void route(InvokeCall call);
  void initialise_sets(const ShellServices& services);
  // The sets' start scripts, in registration order.
  [[nodiscard]] std::string start_scripts() const;

 private:
  [[nodiscard]] bool allowed(const InvokeRequest& request) const;
  void route_plugin(InvokeCall& call);

  const AccessAuthority& m_access;
  std::vector<std::unique_ptr<CommandSet>> m_sets;
  OwnCommandHandler m_own;
};

}  // namespace lindvor::shell
