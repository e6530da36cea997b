/*
 * Cuts two texts into lines and numbers each distinct line across both, so the diff compares
 * integers, not strings.
 */
#include "diff/lines.hpp"

#include <cstddef>
#include <unordered_map>

namespace drux {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    // CR LF is one break, and each line keeps its break.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(text.substr(start, i + 1 - start));
    start = i + 1;
  }
  // A last line without a break still counts; an empty text gives no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

LineIds number_lines(const std::vector<std::string_view>& old_lines, const std::vector<std::string_view>& new_lines) {
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  numbers.reserve(old_lines.size() + new_lines.size());
  auto number = [&numbers](std::string_view line) {
    // A new line gets the next number from 0; a repeat gets its old one.
    return numbers.try_emplace(line, static_cast<std::uint32_t>(numbers.size())).first->second;
  };
  LineIds ids;
  ids.old_ids.reserve(old_lines.size());
  ids.new_ids.reserve(new_lines.size());
  for (std::string_view line : old_lines) ids.old_ids.push_back(number(line));
  for (std::string_view line : new_lines) ids.new_ids.push_back(number(line));
  return ids;
}

}  // namespace drux
