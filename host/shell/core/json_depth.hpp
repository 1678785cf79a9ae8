#pragma once
// JSON parsing with a nesting limit that stops reading where the first level too
// deep opens, so a body of endless brackets costs only the levels it may hold.

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

namespace lindvor::shell {

// The library's own value builder, with a depth count on every container.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  DepthLimitedBuilder(nlohmann::json& result, int max_depth)
      : json_sax_dom_parser(result, false), m_max_depth(max_depth) {}

  bool start_object(std::size_t size) { return enter() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return enter() && json_sax_dom_parser::start_array(size); }
  bool end_object() {
    --m_depth;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --m_depth;
    return json_sax_dom_parser::end_array();
  }

 private:
  // A false answer ends the parse at once.
  bool enter() { return ++m_depth <= m_max_depth; }

  int m_max_depth;
  int m_depth = 0;
};

// The value of the JSON text in [first, last), or nothing when it is not JSON or
// nests more than `max_depth` containers.
template <typename InputIterator>
[[nodiscard]] std::optional<nlohmann::json> parse_json_within_depth(InputIterator first, InputIterator last,
                                                                    int max_depth) {
  nlohmann::json value;
  DepthLimitedBuilder builder(value, max_depth);
  if (!nlohmann::json::sax_parse(first, last, &builder)) return std::nullopt;
  return value;
}

}  // namespace lindvor::shell
