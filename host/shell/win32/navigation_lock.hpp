#pragma once
// Keeps the web view on the page origin: no frame leaves it, no window opens.

#include <WebView2.h>

namespace lindvor::shell::win32 {

// Main thread only. Each refusal is noted on standard error.
[[nodiscard]] HRESULT keep_on_page_origin(ICoreWebView2* view);

// Main thread only. A link or file dropped on the view does nothing, where the
// runtime can refuse drops; elsewhere the navigation it starts is refused.
void refuse_dropped_links_and_files(ICoreWebView2Controller* controller);

}  // namespace lindvor::shell::win32
