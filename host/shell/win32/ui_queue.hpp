#pragma once
// The one way back to the UI thread for results produced elsewhere.

#include <windows.h>

#include <functional>

namespace lindvor::shell::win32 {

// Tasks run on the thread that made the queue, one per message its loop dispatches,
// in the order posted. Made and destroyed on that thread; `post` from any thread.
// The messages go to a window of the queue's own: unlike messages to the thread,
// they are not lost when a modal loop that knows nothing of them takes them from
// the thread's queue, but run from that loop.
class UiQueue {
 public:
  UiQueue();  // throws std::runtime_error when its window cannot be made
  ~UiQueue();
  UiQueue(const UiQueue&) = delete;
  UiQueue& operator=(const UiQueue&) = delete;

  // Queues `task` behind the messages already posted. Once the queue or its
  // thread's loop is gone the task is kept and never runs: what it holds may
  // belong to the UI thread and must not be released elsewhere.
  void post(std::function<void()> task) const;

 private:
  HWND m_window;
};

}  // namespace lindvor::shell::win32
