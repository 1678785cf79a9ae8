/*
 * Turns a call's JSON body into typed values and every failure into one message shape. ArgReader
 * looks keys up in the body without copying it, treating absent and null alike for optional reads.
 * The field readers return only a reason text, which the caller wraps with the key through
 * invalid_args. Type failures say what was received through describe, which quotes strings with
 * control bytes escaped.
 */
#include "shell/core/args.hpp"

#include <cstdio>

namespace lindvor::shell {

namespace {

// A text quoted the way the JSON reader quotes it in its messages.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return "boolean `" + value.dump() + "`";
    case Type::number_integer:
    case Type::number_unsigned: return "integer `" + value.dump() + "`";
    case Type::number_float: return "floating point `" + value.dump() + "`";
    case Type::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    // Arrays and objects are named without their contents, so the message stays short whatever the
    // page sent.
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "byte array";
    case Type::discarded: break;
  }
  return "unknown value";
}

}  // namespace

InvokeError invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return InvokeError{std::move(text)};
}

std::string invalid_type(const nlohmann::json& got, std::string_view expected) {
  std::string text = "invalid type: " + describe(got) + ", expected ";
  text.append(expected);
  return text;
}

Result<const nlohmann::json*> ArgReader::optional(std::string_view key) const {
  if (std::holds_alternative<Bytes>(m_body)) {
    return error(key, "command " + std::string(m_command) + " expected a value for key " +
                          std::string(key) + " but the IPC call used a bytes payload");
  }
  const auto& args = std::get<nlohmann::json>(m_body);
  // A body that is not an object, such as an array, has no keys: every optional read finds nothing
  // and every required read reports the key missing.
  if (!args.is_object()) return nullptr;
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return nullptr;
  return &*found;
}

Result<const nlohmann::json*> ArgReader::required(std::string_view key) const {
  if (const auto* args = std::get_if<nlohmann::json>(&m_body); args && args->is_object()) {
    const auto found = args->find(key);
    // Present but null is a type fault of the reader that expects a value, not a missing key.
    if (found != args->end() && found->is_null()) return &*found;
  }
  // Only absent keys reach the missing-key text; a bytes body still fails with the payload message
  // from optional.
  auto value = optional(key);
  if (!value.ok()) return value.error();
  if (!value.value()) {
    return error(key, "command " + std::string(m_command) + " missing required key " + std::string(key));
  }
  return value.value();
}

Result<std::string> ArgReader::required_string(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  std::string out;
  // For {"path": 5} this yields "invalid args `path` for command `<command>`: invalid type:
  // integer `5`, expected a string".
  if (auto reason = read_string(*value.value(), out)) return error(key, *reason);
  return out;
}

Result<std::optional<std::string>> ArgReader::optional_string(std::string_view key) const {
  auto value = optional(key);
  if (!value.ok()) return value.error();
  // An absent or null key is success with no value; only a present value of the wrong type fails.
  if (!value.value()) return std::optional<std::string>{};
  std::string out;
  if (auto reason = read_string(*value.value(), out)) return error(key, *reason);
  return std::optional<std::string>{std::move(out)};
}

FieldResult read_string(const nlohmann::json& value, std::string& out) {
  // A null value that required let through fails here as "invalid type: null, expected a string".
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get<std::string>();
  return std::nullopt;
}

FieldResult read_bool(const nlohmann::json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return std::nullopt;
}

FieldResult read_optional_string(const nlohmann::json& object, std::string_view key,
                                 std::optional<std::string>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  std::string text;
  if (auto reason = read_string(*found, text)) return reason;
  // out is written only after the read succeeded, so a type failure leaves its earlier value.
  out = std::move(text);
  return std::nullopt;
}

FieldResult read_optional_bool(const nlohmann::json& object, std::string_view key, bool& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return read_bool(*found, out);
}

}  // namespace lindvor::shell
