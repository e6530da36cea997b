/*
 * Classifies tokens as numbers, flags or shell redirection operators, and groups a command line's
 * tokens in one left-to-right pass into space-joined strings. Each group is one token or a token
 * joined with the token after it. Once "--" is seen, every later token stays alone.
 */
#include "formatter/command_argv.hpp"

#include "schema/schema.hpp"

namespace drux {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A flag is two or more bytes starting with '-' and holding no '='; "--out=x" carries its own
// value and stays alone.
bool is_flag(std::string_view token) {
  return token.size() >= 2 && token.front() == '-' && token.find('=') == std::string_view::npos;
}

// "-5" reads as a number, not a flag, so it can be a flag's value.
bool looks_like_flag(std::string_view token) { return token.size() >= 2 && token.front() == '-' && !is_number(token); }

}  // namespace

bool is_redirect_operator(std::string_view token) {
  std::size_t digits = 0;
  while (digits < token.size() && is_digit(token[digits])) ++digits;
  std::string_view rest = token.substr(digits);
  static constexpr std::string_view kWithFd[] = {"<", ">", "<<", ">>", "<>", ">|", "<&", ">&"};
  for (std::string_view op : kWithFd)
    if (rest == op) return true;
  // Leading digits name a file descriptor: "2>" matches, but "2&>" does not.
  if (digits > 0) return false;
  return rest == "&>" || rest == "&>>";
}

bool is_number(std::string_view token) {
  std::string_view s = token;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (ascii_iequals(s, "inf") || ascii_iequals(s, "infinity") || ascii_iequals(s, "nan")) return true;
  std::size_t i = 0;
  std::size_t int_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  // Needs at least one digit: "." is no number, while ".5" and "5." are.
  if (int_digits + frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    // "1e" or "1e+" has no exponent digits, so it is no number.
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

std::vector<std::string> group_command_argv(std::span<const std::string_view> tokens) {
  std::vector<std::string> groups;
  groups.reserve(tokens.size());
  bool stop = false;
  auto pair = [](std::string_view a, std::string_view b) {
    std::string group;
    group.reserve(a.size() + 1 + b.size());
    group.append(a).push_back(' ');
    group.append(b);
    return group;
  };
  // Example: "-o out -v -x 2> err" gives "-o out", "-v", "-x", "2> err", since "-v" is followed by
  // a flag and "-x" by a redirection.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    bool has_next = i + 1 < tokens.size();
    if (t == "--") {
      groups.emplace_back(t);
      stop = true;
    } else if (stop) {
      groups.emplace_back(t);
    } else if (is_redirect_operator(t)) {
      if (has_next) {
        groups.push_back(pair(t, tokens[i + 1]));
        ++i;
      } else {
        groups.emplace_back(t);
      }
    } else if (is_flag(t) && has_next && !is_redirect_operator(tokens[i + 1]) && !looks_like_flag(tokens[i + 1])) {
      groups.push_back(pair(t, tokens[i + 1]));
      ++i;
    } else {
      groups.emplace_back(t);
    }
  }
  return groups;
}

}  // namespace drux
