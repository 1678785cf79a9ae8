/*
 * Compiles glob texts into token lists once and matches labels and URLs against them byte by byte.
 * AccessAuthority uses those patterns to filter a command's grants: a command listed as denied is
 * refused, otherwise each allowed grant is kept when its execution context fits the caller's
 * origin and its window or webview patterns fit the caller's labels. Scope lookups return pointers
 * into the grant table the authority owns, so they stay valid as long as the authority does.
 */
#include "shell/core/acl.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace lindvor::shell {

namespace {

// Reads through unsigned char so that bytes of 0x80 and above compare as 128..255 against literal
// bytes and set ranges, whatever the signedness of char.
std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

}  // namespace

GlobPattern GlobPattern::parse(std::string_view text) {
  GlobPattern pattern;
  pattern.m_text = std::string(text);
  std::size_t i = 0;
  while (i < text.size()) {
    Token token;
    const char c = text[i];
    if (c == '*') {
      token.kind = Token::Kind::any_run;
      ++i;
      // Consecutive stars mean the same as one and would only slow matching.
      if (!pattern.m_tokens.empty() && pattern.m_tokens.back().kind == Token::Kind::any_run) continue;
    } else if (c == '?') {
      token.kind = Token::Kind::any_one;
      ++i;
    } else if (c == '\\') {
      if (i + 1 == text.size()) throw std::invalid_argument("glob pattern ends in an escape: " + pattern.m_text);
      // The kind stays literal, its default, so "\*" matches only a star.
      token.byte = byte_at(text, i + 1);
      i += 2;
    } else if (c == '[') {
      token.kind = Token::Kind::set;
      ++i;
      if (i < text.size() && text[i] == '!') {
        token.negated = true;
        ++i;
      }
      // A byte of the set or either end of a range, `\` taking the next byte literally as it
      // does outside a set; nothing when the pattern ends first.
      const auto set_byte = [&]() -> std::optional<std::uint8_t> {
        // Steps past the backslash; a backslash as the last byte leaves the set unclosed, which
        // the check after the loop reports.
        if (text[i] == '\\' && ++i == text.size()) return std::nullopt;
        return byte_at(text, i++);
      };
      bool closed = false;
      while (i < text.size()) {
        // A ']' right after the opening stands for itself, so "[]]" is a set.
        if (text[i] == ']' && !token.ranges.empty()) {
          closed = true;
          ++i;
          break;
        }
        const auto low = set_byte();
        if (!low) break;
        auto high = low;
        // A '-' makes a range only when a byte other than ']' follows it: in "[a-]" the '-' is
        // read as a byte of its own on the next pass.
        if (i + 1 < text.size() && text[i] == '-' && text[i + 1] != ']') {
          ++i;
          high = set_byte();
          if (!high) break;
          if (*high < *low) throw std::invalid_argument("glob pattern has a reversed range: " + pattern.m_text);
        }
        token.ranges.emplace_back(*low, *high);
      }
      if (!closed) throw std::invalid_argument("glob pattern has an unclosed set: " + pattern.m_text);
    } else {
      token.byte = byte_at(text, i);
      ++i;
    }
    pattern.m_tokens.push_back(std::move(token));
  }
  return pattern;
}

bool GlobPattern::matches(std::string_view subject) const {
  const auto single = [&](const Token& token, std::uint8_t b) {
    switch (token.kind) {
      case Token::Kind::literal:
        return token.byte == b;
      case Token::Kind::any_one:
        return true;
      case Token::Kind::set: {
        const bool in = std::any_of(token.ranges.begin(), token.ranges.end(),
                                    [b](const auto& r) { return r.first <= b && b <= r.second; });
        return in != token.negated;
      }
      case Token::Kind::any_run:
        break;
    }
    return false;
  };

  // Greedy match with one backtrack point per star: linear in practice, never exponential.
  std::size_t t = 0;
  std::size_t s = 0;
  // star_token is the last star seen and star_subject is where its run ends; on a mismatch the run
  // grows by one byte and matching restarts just after that star. For "a*c" on "abc": 'a' matches,
  // the star records subject 1, 'c' fails on 'b', so the star takes 'b' and 'c' then matches 'c'.
  std::optional<std::size_t> star_token;
  std::size_t star_subject = 0;
  while (s < subject.size()) {
    // A star first matches nothing and does not advance the subject.
    if (t < m_tokens.size() && m_tokens[t].kind == Token::Kind::any_run) {
      star_token = t++;
      star_subject = s;
    } else if (t < m_tokens.size() && single(m_tokens[t], byte_at(subject, s))) {
      ++t;
      ++s;
    } else if (star_token) {
      t = *star_token + 1;
      s = ++star_subject;
    } else {
      return false;
    }
  }
  while (t < m_tokens.size() && m_tokens[t].kind == Token::Kind::any_run) ++t;
  // Once the subject is used up only trailing stars may be left over, so "ab*" matches "ab" but
  // "ab?" does not.
  return t == m_tokens.size();
}

bool ExecutionContext::matches(const Origin& origin) const {
  if (kind != origin.kind) return false;
  if (kind == OriginKind::local) return true;
  // A remote context with no URL pattern matches no origin.
  return url_pattern && url_pattern->matches(origin.url);
}

AccessAuthority::AccessAuthority(ManifestMap manifests, GrantTable table)
    : m_manifests(std::move(manifests)), m_table(std::move(table)) {}

std::optional<std::vector<CommandGrant>> AccessAuthority::resolve_access(
    std::string_view command, std::string_view window_label, std::string_view webview_label,
    const Origin& origin) const {
  // A denial wins even when the same command also has allowing grants.
  if (m_table.denied_commands.contains(command)) return std::nullopt;
  const auto found = m_table.allowed_commands.find(command);
  if (found == m_table.allowed_commands.end()) return std::nullopt;

  const auto any_match = [](const std::vector<GlobPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [label](const GlobPattern& p) { return p.matches(label); });
  };
  std::vector<CommandGrant> kept;
  for (const CommandGrant& grant : found->second) {
    if (!grant.context.matches(origin)) continue;
    // Either label list is enough; a grant with both lists empty never matches.
    if (any_match(grant.webviews, webview_label) || any_match(grant.windows, window_label)) {
      kept.push_back(grant);
    }
  }
  // A command whose grants all miss the caller is refused just like an unlisted one.
  if (kept.empty()) return std::nullopt;
  return kept;
}

const Scope* AccessAuthority::global_scope(std::string_view set_name) const {
  const auto found = m_table.global_scopes.find(set_name);
  return found == m_table.global_scopes.end() ? nullptr : &found->second;
}

const Scope* AccessAuthority::command_scope(std::uint64_t scope_id) const {
  const auto found = m_table.command_scopes.find(scope_id);
  return found == m_table.command_scopes.end() ? nullptr : &found->second;
}

}  // namespace lindvor::shell
