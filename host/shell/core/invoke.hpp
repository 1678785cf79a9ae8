#pragma once
// The call contract between the page's bridge and the host: what a call carries,
// how it is answered, and the two kinds of receivers (command sets and the
// program's own command handler).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lindvor::shell {

using Bytes = std::vector<std::uint8_t>;

enum class OriginKind { local, remote };

// Where the calling page was loaded from; `url` is set for remote pages only.
struct Origin {
  OriginKind kind = OriginKind::local;
  std::string url;
};

// Arguments of a call: a JSON value (normally an object) or raw bytes (the file write).
using InvokeBody = std::variant<nlohmann::json, Bytes>;

struct InvokeRequest {
  std::string command;
  InvokeBody body = nlohmann::json::object();
  std::map<std::string, std::string> headers;  // names in lower case
  std::string window_label = "main";
  std::string webview_label = "main";
  Origin origin;
};

struct InvokeError {
  std::string text;
};

// A JSON answer (null for "nothing"), raw bytes, or the failure text.
using InvokeResponse = std::variant<nlohmann::json, Bytes, InvokeError>;

// Answers a call; the transport guarantees at-most-once delivery and may be
// called from any thread.
using Responder = std::function<void(InvokeResponse)>;

struct InvokeCall {
  InvokeRequest request;
  Responder respond;
};

class AccessAuthority;
class DialogHost;
class FsScope;
struct PackageIdentity;

// What the shell lends its command sets when it initialises them; everything
// outlives the sets.
struct ShellServices {
  DialogHost& dialogs;
  FsScope& fs_scope;
  const AccessAuthority& access;
  const PackageIdentity& package;
};

// A named set of commands ("dialog", "fs"). `dispatch` returns false when the set
// does not know the command; it then leaves the call untouched and unanswered.
class CommandSet {
 public:
  virtual ~CommandSet() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Called once by the shell after the window system exists, before any call.
  virtual void initialise(const ShellServices& services) { (void)services; }
  // Script the web view runs in every page before the page's own script.
  [[nodiscard]] virtual std::string start_script() const { return {}; }
  virtual bool dispatch(std::string_view command, InvokeCall& call) = 0;
};

// The program's own commands (plain names). Returns false when not handled;
// the call is then left unanswered for the router to reject.
using OwnCommandHandler = std::function<bool(InvokeCall& call)>;

}  // namespace lindvor::shell
