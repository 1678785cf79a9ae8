/*
 * Implements the "fs" command set with two commands, read_text_file and write_text_file, each
 * handed to post_call together with the scope pointer taken in initialise. Both commands resolve
 * the path text the same way: either as a plain path or as a "file:" URL. A path holding any ".."
 * component is refused, and the resulting path must then pass FsScope::is_allowed. Reading answers
 * the whole file as raw bytes. Writing checks the options and the body first, and only then
 * replaces the file. Every refusal or file failure becomes an InvokeError that names the path and,
 * for file failures, the system's error text.
 */
#include "shell/core/fs_commands.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <variant>

#include "shell/core/args.hpp"
#include "shell/core/file_io.hpp"
#include "shell/core/fs_scope.hpp"
#include "shell/core/text_codec.hpp"
#include "shell/core/worker_pool.hpp"

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view traversal_refused =
    "cannot traverse directory, rewrite the path without the use of `../`";

// Equal sizes plus a case-blind prefix test amount to a full case-blind comparison.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

std::variant<fs::path, std::string> file_url_path(std::string_view url) {
  const std::string not_local = "`" + std::string(url) + "` is not a local file URL";
  // The caller has already matched "file:" without regard to case, so cutting its five characters
  // removes exactly the scheme.
  std::string_view rest = url.substr(std::string_view("file:").size());
  // Query and fragment are cut off before decoding, so only a literal "?" or "#" ends the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return not_local;
    rest.remove_prefix(slash);
    if (rest.empty()) rest = "/";
  }
  if (!rest.starts_with('/')) return not_local;
  std::string decoded = percent_decode(rest);
  // Percent-decoding can produce byte sequences that are not UTF-8; these are refused.
  if (!is_utf8(decoded)) return not_local;
  // file:///C:/dir/name names C:\dir\name where paths begin with a drive.
  if (fs::path::preferred_separator == '\\') {
    // "/C:/dir" drops its leading slash to become "C:/dir". A shorter text, or one without a
    // letter and colon in those places, is left as it is.
    if (decoded.size() >= 3 && decoded[2] == ':' && std::isalpha(static_cast<unsigned char>(decoded[1]))) {
      decoded.erase(0, 1);
    }
    std::replace(decoded.begin(), decoded.end(), '/', '\\');
  }
  return path_from_utf8(decoded);
}

// A path text or a "file:" URL text as a local path, or the reason to refuse it.
std::variant<fs::path, std::string> resolve_path(std::string_view text) {
  auto resolved = starts_with_ignoring_ascii_case(text, "file:") ? file_url_path(text)
                                                            : std::variant<fs::path, std::string>(path_from_utf8(text));
  if (const auto* path = std::get_if<fs::path>(&resolved)) {
    // The check runs on the final path, after any URL decoding, so a ".." spelled in either form
    // is refused.
    if (std::any_of(path->begin(), path->end(), [](const fs::path& part) { return part == ".."; })) {
      return std::string(traversal_refused);
    }
  }
  return resolved;
}

// The scope and the texts see the same bytes the page sent.
std::string shown(const fs::path& path) { return utf8_from_path(path); }

// The write case breaks out to the final return, which also covers any stage value outside the
// enum, so every path through the function returns a text.
InvokeError file_fault_text(const FileFault& fault, const fs::path& path) {
  switch (fault.stage) {
    case FileFault::Stage::open:
      return {"failed to open file at path: " + shown(path) + " with error: " + fault.os_text};
    case FileFault::Stage::read:
      return {"failed to read file as text at path: " + shown(path) + " with error: " + fault.os_text};
    case FileFault::Stage::write:
      break;
  }
  return {"failed to write bytes to file at path: " + shown(path) + " with error: " + fault.os_text};
}

// Only the default base directory exists here; anything else is refused plainly.
std::optional<std::string> check_options(const nlohmann::json& options) {
  if (!options.is_object()) return invalid_type(options, "a map");
  const auto base_dir = options.find("baseDir");
  // A missing or null "baseDir" keeps the default. Any other value, even an empty string, is
  // refused.
  if (base_dir != options.end() && !base_dir->is_null()) {
    return "base directories are not supported: pass an absolute path";
  }
  return std::nullopt;
}

Result<fs::path> scoped_path(const FsScope& scope, const fs::path& path) {
  // The path is returned unchanged when admitted. The scope checks both its spelled and its
  // resolved form.
  if (!scope.is_allowed(path)) return InvokeError{"forbidden path: " + shown(path)};
  return path;
}

// The order is: arguments from the JSON body, options, path resolution, scope check, and then the
// read. Argument faults are reported against the named argument. The answer is the file's raw
// bytes, with no text conversion here.
InvokeResponse read_text_file(const FsScope& scope, const InvokeRequest& request) {
  const ArgReader args("read_text_file", request.body);
  const auto text = args.required_string("path");
  if (!text.ok()) return text.error();
  const auto options = args.optional("options");
  if (!options.ok()) return options.error();
  if (options.value()) {
    if (auto reason = check_options(*options.value())) return args.error("options", *reason);
  }
  auto resolved = resolve_path(text.value());
  if (auto* reason = std::get_if<std::string>(&resolved)) return args.error("path", *reason);
  const auto path = scoped_path(scope, std::get<fs::path>(resolved));
  if (!path.ok()) return path.error();

  auto content = read_whole_file(path.value());
  if (auto* fault = std::get_if<FileFault>(&content)) return file_fault_text(*fault, path.value());
  // The bytes are moved out of the variant rather than copied into the response.
  return std::move(std::get<Bytes>(content));
}

// Raw bytes, or the fallback channel's list of byte values.
std::optional<Bytes> body_bytes(const InvokeBody& body) {
  if (const auto* bytes = std::get_if<Bytes>(&body)) return *bytes;
  const auto& json = std::get<nlohmann::json>(body);
  // The fallback body must be an array of integers from 0 to 255. For example, [72, 105] gives the
  // two bytes of "Hi", while [256], [1.5] or a string give nothing.
  if (!json.is_array()) return std::nullopt;
  Bytes bytes;
  bytes.reserve(json.size());
  for (const auto& value : json) {
    if (!value.is_number_integer()) return std::nullopt;
    const auto byte = value.get<std::int64_t>();
    if (byte < 0 || byte > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

// Only tab and printable ASCII pass. A header containing other bytes is ignored rather than
// parsed.
bool is_printable_header(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// Unlike the read, the path comes from the "path" header rather than from the body. Faults here
// are plain InvokeError texts, except for refused options.
InvokeResponse write_text_file(const FsScope& scope, const InvokeRequest& request) {
  const auto path_header = request.headers.find("path");
  if (path_header == request.headers.end()) return InvokeError{"missing file path"};
  const std::string path_text = percent_decode(path_header->second);
  if (!is_utf8(path_text)) return InvokeError{"path is not a valid UTF-8"};
  auto resolved = resolve_path(path_text);
  if (auto* reason = std::get_if<std::string>(&resolved)) return InvokeError{*reason};

  // An unreadable options header means the defaults: create or replace the file.
  if (const auto header = request.headers.find("options");
      header != request.headers.end() && is_printable_header(header->second)) {
    // With exceptions switched off, malformed JSON gives a discarded value instead of throwing.
    // Such a value is treated like an absent header.
    const auto options = nlohmann::json::parse(header->second, nullptr, false);
    if (!options.is_discarded() && !options.is_null()) {
      if (auto reason = check_options(options)) {
        return invalid_args("write_text_file", "options", *reason);
      }
    }
  }
  const auto path = scoped_path(scope, std::get<fs::path>(resolved));
  if (!path.ok()) return path.error();
  // The body is judged before the file is touched, so a refusal leaves it as it was.
  const auto bytes = body_bytes(request.body);
  if (!bytes) return InvokeError{"unexpected invoke body"};

  if (auto fault = replace_file(path.value(), *bytes)) return file_fault_text(*fault, path.value());
  // Success is answered with a JSON null.
  return nlohmann::json(nullptr);
}

class FsCommandSet final : public CommandSet {
 public:
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  // The pointer stays valid because ShellServices outlives every command set.
  void initialise(const ShellServices& services) override { m_scope = &services.fs_scope; }

  bool dispatch(std::string_view command, InvokeCall& call) override {
    // The lambdas capture a copy of this pointer, not `this`.
    const FsScope* scope = m_scope;
    if (command == "read_text_file") {
      post_call(std::move(call), [scope](const InvokeRequest& r) { return read_text_file(*scope, r); });
      return true;
    }
    if (command == "write_text_file") {
      post_call(std::move(call), [scope](const InvokeRequest& r) { return write_text_file(*scope, r); });
      return true;
    }
    // An unknown command leaves the call untouched for the router.
    return false;
  }

 private:
  const FsScope* m_scope = nullptr;
};

}  // namespace

std::unique_ptr<CommandSet> make_fs_command_set() { return std::make_unique<FsCommandSet>(); }

}  // namespace lindvor::shell
