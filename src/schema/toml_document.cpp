#include "schema/toml_document.hpp"

#include <algorithm>
#include <string>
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

/// The index just past the string that starts at `at` (a quote), or, when the TOML
/// library would test a non-ASCII character in it as whitespace, the index of that
/// character in `unreadable`. A string left open ends before the line feed
/// (single-line) or at the end of the text.
std::optional<std::size_t> skip_string(std::string_view text, std::size_t at, std::size_t& unreadable) {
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
    if (!is_ascii(text[i])) {
      unreadable = i;
      return std::nullopt;
    }
    if (!is_blank_or_line_break(text[i])) {
      ++i;
      continue;
    }
    while (i < text.size() && is_blank_or_line_break(text[i])) ++i;
    if (i < text.size() && !is_ascii(text[i])) {
      unreadable = i;
      return std::nullopt;
    }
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

/// What a look over a text found.
struct TextScan {
  static constexpr std::size_t kNowhere = std::string_view::npos;

  /// The text's own figure of its depth (see `toml_text_nesting_bound`), as far as
  /// the look went.
  std::size_t bound = 0;
  /// Where the figure first passed `kMaxTextNesting`.
  std::size_t too_deep_at = kNowhere;
  /// Where the look stopped at a non-ASCII character that the TOML library would
  /// test as whitespace, and whether it stands in a multi-line string.
  std::size_t unreadable_at = kNowhere;
  bool unreadable_in_string = false;
};

TextScan scan_text(std::string_view text) {
  TextScan scan;
  std::vector<Level> levels(1);
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  auto reach = [&](std::size_t depth) {
    scan.bound = std::max(scan.bound, depth);
    if (depth > kMaxTextNesting && scan.too_deep_at == TextScan::kNowhere) scan.too_deep_at = i;
  };
  auto stop_at = [&scan](std::size_t at, bool in_string) {
    scan.unreadable_at = at;
    scan.unreadable_in_string = in_string;
    return scan;
  };
  while (i < text.size()) {
    const char c = text[i];
    Level& level = levels.back();
    if (!is_ascii(c)) return stop_at(i, false);
    if (c == '#') {
      i = skip_comment(text, i);
      continue;
    }
    std::size_t unreadable = 0;
    if (c == '"' || c == '\'') {
      std::optional<std::size_t> end = skip_string(text, i, unreadable);
      if (!end) return stop_at(unreadable, true);
      i = *end;
      continue;
    }
    if (c == '[' && levels.size() == 1 && !level.in_value) {
      // A table header: every part may be an array of tables holding the next one.
      std::size_t parts = 1;
      for (++i; i < text.size() && text[i] != ']' && text[i] != '\n';) {
        if (text[i] == '"' || text[i] == '\'') {
          std::optional<std::size_t> end = skip_string(text, i, unreadable);
          if (!end) return stop_at(unreadable, true);
          i = *end;
          continue;
        }
        if (!is_ascii(text[i])) return stop_at(i, false);
        if (text[i] == '.') reach(2 * ++parts);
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
        if (!is_ascii(text[i])) return stop_at(i, false);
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
  return scan;
}

/// " at line L, column C" for the byte `offset` of `text`: lines counted from 1 by
/// line feeds, columns from 1 by characters, a byte order mark at the start not
/// counted, as the TOML library counts them.
std::string position_of(std::string_view text, std::size_t offset) {
  std::string_view before = text.substr(0, offset);
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? (before.starts_with("\xEF\xBB\xBF") ? 3 : 0) : line_start + 1;
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t column = 1;
  for (char c : before.substr(line_start))
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
  return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string position_of(const toml::source_position& position) {
  return " at line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

/// Calls `visit(node, depth)` for `value`, at depth 0, and for every table and array
/// inside it, at its depth, without recursion; the tables and arrays inside a node
/// are visited only when `visit` returns true for it.
template <typename Visit>
void walk_containers(const toml::node& value, Visit&& visit) {
  std::vector<std::pair<const toml::node*, std::size_t>> pending{{&value, 0}};
  auto push_container = [&](const toml::node& child, std::size_t depth) {
    if (child.is_table() || child.is_array()) pending.emplace_back(&child, depth);
  };
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!visit(*node, depth)) continue;
    if (const toml::table* table = node->as_table()) {
      for (auto&& [key, child] : *table) push_container(child, depth + 1);
    } else if (const toml::array* array = node->as_array()) {
      for (const toml::node& child : *array) push_container(child, depth + 1);
    }
  }
}

/// The first table or array, in the order of the text, that stands deeper than
/// `depth` inside `value`; nothing when there is none.
const toml::node* first_node_deeper_than(const toml::node& value, std::size_t depth) {
  const toml::node* first = nullptr;
  walk_containers(value, [&](const toml::node& node, std::size_t at) {
    if (at <= depth) return true;
    if (first == nullptr || node.source().begin < first->source().begin) first = &node;
    return false;
  });
  return first;
}

/// The library's description of a parse error, which starts a sentence, made to
/// follow a colon: "error while parsing table header: encountered end-of-file".
std::string lowered_first_letter(std::string_view description) {
  std::string text(description);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

std::optional<std::size_t> toml_text_nesting_bound(std::string_view text) {
  TextScan scan = scan_text(text);
  if (scan.unreadable_at != TextScan::kNowhere) return std::nullopt;
  return scan.bound;
}

std::size_t toml_nesting_depth(const toml::node& value) {
  std::size_t deepest = 0;
  walk_containers(value, [&deepest](const toml::node&, std::size_t depth) {
    deepest = std::max(deepest, depth);
    return true;
  });
  return deepest;
}

Result<toml::table, std::string> parse_toml_document(std::string_view text) {
  TextScan scan = scan_text(text);
  if (scan.too_deep_at < scan.unreadable_at)
    return Unexpected(std::string(kTomlTooDeep) + position_of(text, scan.too_deep_at));
  if (scan.unreadable_at != TextScan::kNowhere) {
    return Unexpected(scan.unreadable_in_string ? "unsupported TOML" + position_of(text, scan.unreadable_at) +
                                                      ": a non-ASCII character after a backslash in a multi-line string"
                                                : "invalid TOML" + position_of(text, scan.unreadable_at) +
                                                      ": a non-ASCII character outside a string or comment");
  }
  toml::table document;
  try {
    document = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return Unexpected("invalid TOML" + position_of(error.source().begin) + ": " +
                      lowered_first_letter(error.description()));
  }
  if (const toml::node* deep = first_node_deeper_than(document, kMaxTomlNesting))
    return Unexpected(std::string(kTomlTooDeep) + position_of(deep->source().begin));
  return document;
}

}  // namespace drux
