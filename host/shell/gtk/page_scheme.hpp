#pragma once
// The page scheme: GET serves the embedded page, POST carries bridge calls.

#include <string>

#include <webkit2/webkit2.h>

#include "shell/core/page_files.hpp"

namespace lindvor::shell {
class Router;
}

namespace lindvor::shell::gtk {

// Main thread only; must outlive the web context it is registered with.
class PageScheme {
 public:
  PageScheme(const PageFileTable& files, Router& router, std::string launch_key)
      : m_files(files), m_router(router), m_key(std::move(launch_key)) {}

  void register_with(WebKitWebContext* context);
  [[nodiscard]] const std::string& launch_key() const { return m_key; }
  void handle(WebKitURISchemeRequest* request);

 private:
  void serve_page(WebKitURISchemeRequest* request);
  void receive_call(WebKitURISchemeRequest* request);

  const PageFileTable& m_files;
  Router& m_router;
  std::string m_key;
};

}  // namespace lindvor::shell::gtk
