#include "shell/core/close_gate.hpp"

#include <utility>

namespace lindvor::shell {

CloseGate::CloseGate(CloseSteps steps)
    : m_steps(std::move(steps)), m_self(std::make_shared<CloseGate*>(this)) {}

void CloseGate::request() {
  if (m_state != State::open) return;
  m_state = State::waiting;
  const auto settle_now = settle_later();
  const std::weak_ptr<CloseGate*> alive = m_self;
  // A copy: a page that answers at once takes the window, and maybe this gate, with it.
  const auto run_in_page = m_steps.run_in_page;
  if (!run_in_page(hand_in_focus_script, settle_now)) return settle_now();
  if (!alive.expired() && m_state == State::waiting) m_steps.wait(settle_now);
}

std::function<void()> CloseGate::settle_later() {
  return [gate = std::weak_ptr<CloseGate*>(m_self)] {
    if (const auto self = gate.lock()) (*self)->settle();
  };
}

void CloseGate::settle() {
  if (m_state != State::waiting) return;
  m_state = State::closed;
  // A copy, as destroying the window may end this gate.
  const auto destroy_window = m_steps.destroy_window;
  destroy_window();
}

}  // namespace lindvor::shell
