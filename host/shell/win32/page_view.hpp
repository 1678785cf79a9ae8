#pragma once
// Makes a web view the page's: the view's own settings, the page origin's
// requests, the origin lock, the confirm question and the start script, then the
// start address.

#include <WebView2.h>

#include <functional>
#include <string>

#include "shell/win32/page_requests.hpp"
#include "shell/win32/script_dialogs.hpp"

namespace lindvor::shell::win32 {

struct PageSetup {
  PageRequests& requests;   // its launch key goes into the bridge
  std::string set_scripts;  // the command sets' scripts, run after the bridge is in place
  AskYesNo ask;             // the question of window.confirm
  std::string start_url;
};

// Main thread only. `environment` is the view's. The start script, with the
// bridge, runs at the creation of every document before the document's own
// scripts; the start address opens once it is in place, so that no document of
// the page runs without it.
// `failed` is called at most once, now or later, with what went wrong.
void open_page(ICoreWebView2* view, ICoreWebView2Environment* environment, PageSetup setup,
               std::function<void(HRESULT)> failed);

}  // namespace lindvor::shell::win32
