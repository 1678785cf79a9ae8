#pragma once
// One bridge call from its arrived request to its one answer, the same for every
// adapter: the key check, the routing, and an end that always comes, once, on the
// main thread, where the web view's request lives.

#include <functional>
#include <string_view>
#include <variant>

#include "shell/core/bridge_transport.hpp"

namespace lindvor::shell {

class Router;

// Why a request ends without an answer of the command's: its key was missing or
// wrong, or every holder of the call let it go unanswered.
enum class Refusal { wrong_key, unanswered };

// Ends the web view's request with the answer, or as refused. Main thread only; it
// holds the request, so it is also destroyed there.
using FinishRequest = std::function<void(std::variant<TransportResponse, Refusal>)>;

// Runs a task on the main thread later; any thread. A task that cannot run must be
// kept rather than destroyed elsewhere.
using PostToMain = std::function<void(std::function<void()>)>;

// Main thread only. Decides key, origin and call for `request`, whose body has all
// arrived, and routes it. `finish` is called exactly once: at once for a wrong key,
// otherwise through `post` when the command answers or the last holder of the
// call lets it go.
void route_bridge_request(TransportRequest request, std::string_view launch_key, Router& router, PostToMain post,
                          FinishRequest finish);

}  // namespace lindvor::shell
