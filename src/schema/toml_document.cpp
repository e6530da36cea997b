#include "schema/toml_document.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace drux {
namespace {

/// The bound on the text's own figure: a tree within `kMaxTomlNesting` never gives
/// more, and the TOML library recurses safely far beyond it.
constexpr std::size_t kMaxTextNesting = 2 * kMaxTomlNesting + 1;

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

bool is_blank_or_line_break(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

/// The characters that end an unquoted value, for the TOML library.
bool ends_value(char c) { return is_blank_or_line_break(c) || c == ']' || c == '}' || c == ',' || c == '#'; }

/// The index of the line feed that ends the comment starting at `at`, or the end.
std::size_t skip_comment(std::string_view text, std::size_t at) {
  std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end;
}

/// The index just past the string that starts at `at` (a quote), or nothing when
/// the TOML library would test a non-ASCII character in it as whitespace. A string
/// left open ends before the line feed (single-line) or at the end of the text.
std::optional<std::size_t> skip_string(std::string_view text, std::size_t at) {
  const char quote = text[at];
  const bool basic = quote == '"';
  const std::string_view delimiter = basic ? std::string_view("\"\"\"") : std::string_view("'''");
  std::size_t i = at;
  if (text.substr(at, 3) != delimiter) {
    for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i)
      if (basic && text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
    return i < text.size() && text[i] == quote ? i + 1 : i;
  }
  i += 3;
  while (i < text.size()) {
    if (text.substr(i, 3) == delimiter) {
      // Up to two more quotes still belong to the string.
      i += 3;
      for (int extra = 0; extra < 2 && i < text.size() && text[i] == quote; ++extra) ++i;
      return i;
    }
    if (!basic || text[i] != '\\') {
      ++i;
      continue;
    }
    // The library tests the character after a backslash as whitespace, and after a
    // line-ending backslash every character up to the first one that is not.
    ++i;
    if (i == text.size()) break;
    if (!is_ascii(text[i])) return std::nullopt;
    if (!is_blank_or_line_break(text[i])) {
      ++i;
      continue;
    }
    while (i < text.size() && is_blank_or_line_break(text[i])) ++i;
    if (i < text.size() && !is_ascii(text[i])) return std::nullopt;
  }
  return i;
}

/// One level of brackets open at some point of the text, or the top level.
struct Level {
  bool is_array = false;
  /// The depth of the table or array itself; for the top level, of the table that
  /// the last header opened.
  std::size_t depth = 0;
  /// Tables only: the parts of the key being read so far, and whether its `=` has
  /// come, after which dots belong to values (floats, times).
  std::size_t key_parts = 1;
  bool in_value = false;
};

}  // namespace

std::optional<std::size_t> toml_text_nesting_bound(std::string_view text) {
  std::vector<Level> levels(1);
  std::size_t deepest = 0;
  auto reach = [&](std::size_t depth) { deepest = std::max(deepest, depth); };
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < text.size()) {
    const char c = text[i];
    Level& level = levels.back();
    if (!is_ascii(c)) return std::nullopt;
    if (c == '#') {
      i = skip_comment(text, i);
      continue;
    }
    if (c == '"' || c == '\'') {
      std::optional<std::size_t> end = skip_string(text, i);
      if (!end) return std::nullopt;
      i = *end;
      continue;
    }
    if (c == '[' && levels.size() == 1 && !level.in_value) {
      // A table header: every part may be an array of tables holding the next one.
      std::size_t parts = 1;
      for (++i; i < text.size() && text[i] != ']' && text[i] != '\n';) {
        if (text[i] == '"' || text[i] == '\'') {
          std::optional<std::size_t> end = skip_string(text, i);
          if (!end) return std::nullopt;
          i = *end;
          continue;
        }
        if (!is_ascii(text[i])) return std::nullopt;
        if (text[i] == '.') ++parts;
        ++i;
      }
      level.depth = 2 * parts;
      level.key_parts = 1;
      level.in_value = true;  // nothing but a comment may follow on the line
      reach(level.depth);
      continue;
    }
    const bool in_value = level.is_array || level.in_value;
    if (in_value && c != '[' && c != '{' && !ends_value(c)) {
      // An unquoted value (a number, date, boolean): the library reads on to the
      // first character that ends a value, quotes included, testing each one.
      for (; i < text.size() && !ends_value(text[i]); ++i)
        if (!is_ascii(text[i])) return std::nullopt;
      continue;
    }
    switch (c) {
      case '\n':
        // Only the top level ends a key-value pair at the end of a line.
        if (levels.size() == 1) level = Level{false, level.depth, 1, false};
        break;
      case '.':
        if (!level.is_array && !level.in_value) reach(level.depth + ++level.key_parts);
        break;
      case '=':
        if (!level.is_array) {
          level.in_value = true;
          reach(level.depth + level.key_parts);
        }
        break;
      case ',':
        if (!level.is_array && levels.size() > 1) level = Level{false, level.depth, 1, false};
        break;
      case '[':
      case '{': {
        // A value: it stands at the end of its key, or one level inside its array.
        std::size_t depth = level.is_array ? level.depth + 1 : level.depth + level.key_parts;
        reach(depth);
        levels.push_back(Level{c == '[', depth, 1, false});
        break;
      }
      case ']':
      case '}':
        if (levels.size() > 1) levels.pop_back();
        break;
      default: break;
    }
    ++i;
  }
  return deepest;
}

std::size_t toml_nesting_depth(const toml::node& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const toml::node*, std::size_t>> pending{{&value, 0}};
  auto push_container = [&](const toml::node& child, std::size_t depth) {
    if (child.is_table() || child.is_array()) pending.emplace_back(&child, depth);
  };
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (const toml::table* table = node->as_table()) {
      for (auto&& [key, child] : *table) push_container(child, depth + 1);
    } else if (const toml::array* array = node->as_array()) {
      for (const toml::node& child : *array) push_container(child, depth + 1);
    }
  }
  return deepest;
}

std::optional<toml::table> parse_toml_document(std::string_view text) {
  std::optional<std::size_t> bound = toml_text_nesting_bound(text);
  if (!bound || *bound > kMaxTextNesting) return std::nullopt;
  toml::table document;
  try {
    document = toml::parse(text);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
  if (toml_nesting_depth(document) > kMaxTomlNesting) return std::nullopt;
  return document;
}

}  // namespace drux
