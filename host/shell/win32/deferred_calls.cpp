#include "shell/win32/deferred_calls.hpp"

#include <utility>

#include "shell/win32/ui_queue.hpp"

namespace lindvor::shell::win32 {

void run_later(std::function<void()> task) {
  // Made by the first call, on the main thread like every call.
  static const UiQueue queue;
  queue.post(std::move(task));
}

}  // namespace lindvor::shell::win32
