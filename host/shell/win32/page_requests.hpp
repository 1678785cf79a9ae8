#pragma once
// The page origin in WebView2: every request to it reaches the host. A POST is a
// bridge call, answered once its command has run; anything else gets a page file.
// Whatever fails on the way, the answer is at least an empty 500.

#include <WebView2.h>

#include <string>

#include "shell/core/page_files.hpp"
#include "shell/win32/com.hpp"
#include "shell/win32/ui_queue.hpp"

namespace lindvor::shell {
class Router;
}

namespace lindvor::shell::win32 {

// Main thread only; outlives the web view it serves and every call it routed.
class PageRequests {
 public:
  PageRequests(const PageFileTable& files, Router& router, std::string launch_key, const UiQueue& ui)
      : m_files(files), m_router(router), m_key(std::move(launch_key)), m_ui(ui) {}

  // Sends every request of the page origin in `view` here. Responses are made
  // by `environment`, which must be the view's.
  [[nodiscard]] HRESULT attach(ICoreWebView2* view, ICoreWebView2Environment* environment);

  [[nodiscard]] const std::string& launch_key() const { return m_key; }

 private:
  void handle(ICoreWebView2* view, ICoreWebView2WebResourceRequestedEventArgs* args);

  const PageFileTable& m_files;
  Router& m_router;
  std::string m_key;
  const UiQueue& m_ui;
  ComPtr<ICoreWebView2Environment> m_environment;
};

}  // namespace lindvor::shell::win32
