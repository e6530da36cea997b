/*
 * Implements the line operations shared by the layout stages: choosing the separator before a
 * value, joining words, placing comments among layout lines and appending line lists. Every test
 * works on byte lengths and on line text without its indentation.
 */
#include "formatter/layout.hpp"

#include <algorithm>
#include <iterator>

#include "syntax/utf8.hpp"

namespace drux {

bool ends_with_open_paren_item(std::string_view line) {
  if (line.empty() || line.back() != '(') return false;
  if (line.size() == 1) return true;
  // For "foo (" the byte before is a space, so the line ends with a "(" item; for "a\(" it is a
  // backslash, so it does not.
  char before = line[line.size() - 2];
  return before == ' ' || before == '(';
}

std::size_t space_needed(std::string_view line, std::string_view value) {
  if (line.empty() || value == ")" || ends_with_open_paren_item(line)) return 0;
  return 1;
}

void append_value(std::string& line, std::string_view value) {
  if (space_needed(line, value) == 1) line.push_back(' ');
  line.append(value);
}

std::string join_words(std::span<const std::string_view> words) {
  std::string joined;
  for (std::string_view word : words) append_value(joined, word);
  return joined;
}

void push_comment(LayoutLines& lines, std::uint64_t indent, std::string_view text, bool trailing, std::uint64_t width) {
  if (trailing && !lines.empty() && !lines.back().text.starts_with('#')) {
    LayoutLine& last = lines.back();
    // Fit is judged on the text alone, the two spaces included: a 90-byte line and an 8-byte
    // comment fit a width of 100.
    if (last.text.size() + 2 + text.size() <= width) {
      last.text.append("  ");
      last.text.append(text);
      last.has_comment = true;
    } else {
      std::uint64_t last_indent = last.indent;
      // The comment goes above the last line, at that line's level.
      lines.insert(lines.end() - 1, LayoutLine{std::string(text), last_indent, true});
    }
    return;
  }
  lines.push_back(LayoutLine{std::string(text), indent, true});
}

std::string_view trim_trailing_white_space(std::string_view text) { return utf8::trim_trailing_whitespace(text); }

void append_lines(LayoutLines& out, LayoutLines lines) {
  if (out.empty()) {
    out = std::move(lines);
    return;
  }
  out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

bool contains(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace drux
