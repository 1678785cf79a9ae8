/*
 * A function-local static holds the main thread's queue, and run_later posts each task to it.
 */
#include "shell/win32/deferred_calls.hpp"

#include <utility>

namespace lindvor::shell::win32 {

const UiQueue& main_queue() {
  static const UiQueue queue;
  return queue;
}

void run_later(std::function<void()> task) { main_queue().post(std::move(task)); }

}  // namespace lindvor::shell::win32
