#pragma once
// A close request of the window: the page first hands in the field the user is
// in, so that nothing typed is lost, then the window goes, answer or not.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace lindvor::shell {

// Lets go of the focused control as the user leaving it would: a text field whose
// text was changed fires its change event inside blur(), and the page's handler
// stores before the script returns.
inline constexpr std::string_view hand_in_focus_script =
    "document.activeElement instanceof HTMLElement && document.activeElement.blur();";

// How long a close request waits for the page at most.
inline constexpr std::chrono::milliseconds close_wait{1000};

// What the platform does for the gate; main thread only.
struct CloseSteps {
  // Runs `script` in the page and calls `done` once it has run or failed, if ever.
  // False when there is no page to run it in or it cannot be started.
  std::function<bool(std::string_view script, std::function<void()> done)> run_in_page;
  // Calls `done` once, `close_wait` from now, never from within.
  std::function<void(std::function<void()> done)> wait;
  // May end the gate itself, as its owner goes with the window.
  std::function<void()> destroy_window;
};

// Main thread only. Destroys the window once per gate: when the page has answered
// or the wait is over, whichever comes first, or at once without a page. What
// answers after the gate is gone changes nothing.
class CloseGate {
 public:
  explicit CloseGate(CloseSteps steps);
  CloseGate(const CloseGate&) = delete;
  CloseGate& operator=(const CloseGate&) = delete;

  // A close request of the window; one while another is pending changes nothing.
  void request();

 private:
  [[nodiscard]] std::function<void()> settle_later();
  void settle();

  enum class State { open, waiting, closed };
  CloseSteps m_steps;
  State m_state = State::open;
  // Held weakly by what answers later: gone with the gate.
  std::shared_ptr<CloseGate*> m_self;
};

}  // namespace lindvor::shell
