#pragma once
// URLs as the WHATWG URL Standard parses and serialises them, host names through
// UTS #46 IDNA. ada does the parsing; this keeps it out of our headers.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lindvor::host {

class Url {
 public:
  ~Url();
  Url(Url&&) noexcept;
  Url& operator=(Url&&) noexcept;

  [[nodiscard]] std::string scheme() const;    // lower case, without the ':'
  [[nodiscard]] std::string username() const;  // percent-encoded
  [[nodiscard]] std::string password() const;  // percent-encoded
  [[nodiscard]] std::string serialize() const;

  void remove_credentials();
  void remove_fragment();

 private:
  struct Parsed;
  explicit Url(std::unique_ptr<Parsed> parsed);
  friend std::optional<Url> parse_url(std::string_view input);

  std::unique_ptr<Parsed> m_parsed;
};

// Empty when the text is not an absolute URL.
[[nodiscard]] std::optional<Url> parse_url(std::string_view input);

}  // namespace lindvor::host
