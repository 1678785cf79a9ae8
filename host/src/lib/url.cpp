/*
 * Wraps an ada url_aggregator behind a pointer to an incomplete type, so ada's header stays in
 * this file. Only parse_url builds a Url, and the accessors copy ada's views into owned strings.
 */
#include "src/lib/url.hpp"

#include <ada.h>

#include <utility>

namespace lindvor::host {

struct Url::Parsed {
  ada::url_aggregator url;
};

Url::Url(std::unique_ptr<Parsed> parsed) : m_parsed(std::move(parsed)) {}
// These are defaulted here, where Parsed is complete, because unique_ptr needs the full type to
// destroy it.
Url::~Url() = default;
Url::Url(Url&&) noexcept = default;
Url& Url::operator=(Url&&) noexcept = default;

std::string Url::scheme() const {
  std::string protocol(m_parsed->url.get_protocol());
  protocol.pop_back();  // ada gives it with its ':'
  return protocol;
}

std::string Url::username() const { return std::string(m_parsed->url.get_username()); }
std::string Url::password() const { return std::string(m_parsed->url.get_password()); }
std::string Url::serialize() const { return std::string(m_parsed->url.get_href()); }

void Url::remove_credentials() {
  m_parsed->url.set_username("");
  m_parsed->url.set_password("");
}

// The empty text makes the fragment absent, not empty: no '#' is left.
void Url::remove_fragment() { m_parsed->url.set_hash(""); }

std::optional<Url> parse_url(std::string_view input) {
  auto parsed = ada::parse<ada::url_aggregator>(input);
  if (!parsed) return std::nullopt;
  return Url(std::make_unique<Url::Parsed>(Url::Parsed{std::move(*parsed)}));
}

}  // namespace lindvor::host
