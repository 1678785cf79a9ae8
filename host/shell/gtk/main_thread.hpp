#pragma once
// The one way back to the main thread for results produced elsewhere.

#include <functional>

namespace lindvor::shell::gtk {

// Runs `task` on the main loop: at once when called there, else queued. Any thread.
void post_to_main(std::function<void()> task);

}  // namespace lindvor::shell::gtk
