#include "formatter/layout.hpp"

namespace drux {

bool ends_with_open_paren_item(std::string_view line) {
  if (line.empty() || line.back() != '(') return false;
  if (line.size() == 1) return true;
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

void push_comment(LayoutLines& lines, std::uint64_t indent, std::string_view text, bool trailing,
                  std::uint64_t width) {
  if (trailing && !lines.empty() && !lines.back().text.starts_with('#')) {
    LayoutLine& last = lines.back();
    if (last.text.size() + 2 + text.size() <= width) {
      last.text.append("  ");
      last.text.append(text);
      last.has_comment = true;
    } else {
      std::uint64_t last_indent = last.indent;
      lines.insert(lines.end() - 1, LayoutLine{std::string(text), last_indent, true});
    }
    return;
  }
  lines.push_back(LayoutLine{std::string(text), indent, true});
}

namespace {

/// The byte length of the White_Space character that ends `text`, or 0.
std::size_t trailing_white_space_length(std::string_view text) {
  std::size_t n = text.size();
  if (n == 0) return 0;
  auto byte = [&](std::size_t from_end) { return static_cast<unsigned char>(text[n - from_end]); };
  unsigned char last = byte(1);
  if (last == ' ' || (last >= 0x09 && last <= 0x0D)) return 1;
  // U+0085 and U+00A0.
  if (n >= 2 && byte(2) == 0xC2 && (last == 0x85 || last == 0xA0)) return 2;
  if (n < 3) return 0;
  unsigned char lead = byte(3);
  unsigned char mid = byte(2);
  if (lead == 0xE1 && mid == 0x9A && last == 0x80) return 3;  // U+1680
  if (lead == 0xE2 && mid == 0x80) {
    // U+2000..U+200A, U+2028, U+2029, U+202F.
    if ((last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF) return 3;
  }
  if (lead == 0xE2 && mid == 0x81 && last == 0x9F) return 3;  // U+205F
  if (lead == 0xE3 && mid == 0x80 && last == 0x80) return 3;  // U+3000
  return 0;
}

}  // namespace

std::string_view trim_trailing_white_space(std::string_view text) {
  while (std::size_t n = trailing_white_space_length(text)) text.remove_suffix(n);
  return text;
}

}  // namespace drux
