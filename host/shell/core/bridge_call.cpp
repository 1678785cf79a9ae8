#include "shell/core/bridge_call.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

#include "shell/core/router.hpp"

namespace lindvor::shell {
namespace {

// Answers a call once, from whichever thread the answer comes. `m_finish` only ever
// moves into a task for the main thread, so the request ends there.
class PendingAnswer {
 public:
  PendingAnswer(PostToMain post, FinishRequest finish) : m_post(std::move(post)), m_finish(std::move(finish)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  // Dropped unanswered: the request is refused, so that the page cannot wait on it for ever.
  ~PendingAnswer() {
    if (m_answered.exchange(true)) return;
    m_post([finish = std::move(m_finish)] { finish(Refusal::unanswered); });
  }

  void answer(InvokeResponse response) {
    if (m_answered.exchange(true)) return;
    m_post([finish = std::move(m_finish), response = std::move(response)] { finish(encode_answer(response)); });
  }

 private:
  PostToMain m_post;
  FinishRequest m_finish;
  std::atomic<bool> m_answered{false};
};

}  // namespace

void route_bridge_request(TransportRequest request, std::string_view launch_key, Router& router, PostToMain post,
                          FinishRequest finish) {
  DecodedInvoke decoded = decode_invoke(std::move(request), launch_key);
  if (std::holds_alternative<DroppedCall>(decoded)) {
    std::fputs("lindvor: dropped a bridge call with a missing or wrong key\n", stderr);
    finish(Refusal::wrong_key);
    return;
  }
  auto pending = std::make_shared<PendingAnswer>(std::move(post), std::move(finish));
  if (auto* error_answer = std::get_if<InvokeError>(&decoded)) {
    pending->answer(std::move(*error_answer));
    return;
  }
  router.route(InvokeCall{std::move(std::get<InvokeRequest>(decoded)),
                          [pending](InvokeResponse response) { pending->answer(std::move(response)); }});
}

}  // namespace lindvor::shell
