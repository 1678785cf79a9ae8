#pragma once
// Reading a call's JSON arguments into typed values, with the one set of
// argument error texts every command answers.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

// A value or the failure text the page receives.
template <class T>
class Result {
 public:
  Result(T value) : m_value(std::move(value)) {}           // NOLINT: implicit by design
  Result(InvokeError error) : m_value(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_value); }
  [[nodiscard]] T& value() { return std::get<T>(m_value); }
  [[nodiscard]] const T& value() const { return std::get<T>(m_value); }
  [[nodiscard]] const InvokeError& error() const { return std::get<InvokeError>(m_value); }

 private:
  std::variant<T, InvokeError> m_value;
};

// "invalid args `<key>` for command `<command>`: <reason>"
[[nodiscard]] InvokeError invalid_args(std::string_view command, std::string_view key,
                                       std::string_view reason);

// "invalid type: <what the value is>, expected <expected>", e.g.
// "invalid type: integer `5`, expected a string".
[[nodiscard]] std::string invalid_type(const nlohmann::json& got, std::string_view expected);

// Reads the arguments of one call; `command` is the name as its set knows it.
class ArgReader {
 public:
  ArgReader(std::string_view command, const InvokeBody& body) : m_command(command), m_body(body) {}
  // The reader keeps a reference: a temporary body would dangle.
  ArgReader(std::string_view command, InvokeBody&& body) = delete;

  // The value under `key`, inside the body (never copied: a page may nest it deep);
  // null when it is absent or null. Valid while the body lives.
  [[nodiscard]] Result<const nlohmann::json*> optional(std::string_view key) const;
  // Never null.
  [[nodiscard]] Result<const nlohmann::json*> required(std::string_view key) const;
  [[nodiscard]] Result<std::string> required_string(std::string_view key) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_string(std::string_view key) const;

  // The argument error for `key` with `reason`.
  [[nodiscard]] InvokeError error(std::string_view key, std::string_view reason) const {
    return invalid_args(m_command, key, reason);
  }

 private:
  std::string_view m_command;
  const InvokeBody& m_body;
};

// Readers for members inside an argument; the reason of a failure is returned,
// the caller wraps it with the argument's key.
using FieldResult = std::optional<std::string>;  // nothing: fine
[[nodiscard]] FieldResult read_string(const nlohmann::json& value, std::string& out);
[[nodiscard]] FieldResult read_bool(const nlohmann::json& value, bool& out);
// An absent or null member leaves `out` unchanged.
[[nodiscard]] FieldResult read_optional_string(const nlohmann::json& object, std::string_view key,
                                               std::optional<std::string>& out);
[[nodiscard]] FieldResult read_optional_bool(const nlohmann::json& object, std::string_view key,
                                             bool& out);

}  // namespace lindvor::shell
