#pragma once
/// Lines of a text as the line diff sees them, and the numbering that lets the diff
/// compare lines as integers. Lines are views into the caller's text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace drux {

/// The lines of `text`: a line ends after a line feed, after a carriage return and
/// the line feed that follows it, or after a carriage return that no line feed
/// follows, and keeps its terminator. Text after the last terminator is a last
/// line without one. An empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

/// Both sides of a diff as numbers: two lines get the same number exactly when
/// their bytes (terminators included) are the same.
struct LineIds {
  std::vector<std::uint32_t> old_ids;
  std::vector<std::uint32_t> new_ids;
};

LineIds number_lines(const std::vector<std::string_view>& old_lines, const std::vector<std::string_view>& new_lines);

}  // namespace drux
