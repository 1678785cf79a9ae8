#include "shell/gtk/navigation_guard.hpp"

#include <cstdio>

#include "shell/core/navigation_policy.hpp"

namespace lindvor::shell::gtk {
namespace {

// Links, scripts, forms and drops all arrive here before any request is sent.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    std::fputs("lindvor: refused to open a new window\n", stderr);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (may_navigate_to(uri ? uri : "")) return FALSE;
  // The address may carry the user's data; it stays out of the note.
  std::fputs("lindvor: refused a navigation away from the page origin\n", stderr);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keep_on_page_origin(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace lindvor::shell::gtk
