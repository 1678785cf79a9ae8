#pragma once
// Keeps the web view on the page origin: no frame leaves it, no window opens.

#include <webkit2/webkit2.h>

namespace lindvor::shell::gtk {

// Main thread only. Each refusal is noted on standard error.
void keep_on_page_origin(WebKitWebView* view);

}  // namespace lindvor::shell::gtk
