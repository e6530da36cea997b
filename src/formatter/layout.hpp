#pragma once
/// The records that the layout stages pass to each other, the two line operations
/// that every stage uses (joining a word onto a line and placing a comment among
/// layout lines) and small helpers shared by the stages. All lengths are byte
/// lengths; a fit test passes when a length is at most the room. The texts of items
/// are views into the tree's text, which outlives the formatting of the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drux {

/// One argument or comment of a command, in source order: collected once from the
/// tree (items.hpp) and read by every layout stage. The first four fields are what
/// the layout stages read; the others serve the comment rules of the command.
struct Item {
  /// An argument's source text: argument tokens that touch in the source form one
  /// argument, one unbroken slice of the source. A comment's text without its
  /// trailing Unicode White_Space.
  std::string_view text;
  /// An argument's source line: the number of line feeds inside the command before
  /// it. Absent for comments.
  std::optional<std::uint64_t> line = std::nullopt;
  bool is_comment = false;
  /// A comment that follows other text of the command on its source line.
  bool trailing = false;
  /// An argument's number within the command, counting arguments only.
  std::uint64_t index = 0;
  /// A comment's: the index of the first argument on its source line, before it.
  std::optional<std::uint64_t> first_arg_on_line = std::nullopt;
  /// A comment's: the text of the last argument collected before it, on any line.
  std::optional<std::string_view> after_arg = std::nullopt;

  friend bool operator==(const Item&, const Item&) = default;
};

/// One output line of a command laid out on several lines.
struct LayoutLine {
  /// The text, without indentation.
  std::string text;
  /// The level, counted from the command's argument indentation.
  std::uint64_t indent = 0;
  /// The line is a comment or ends with one.
  bool has_comment = false;

  friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

using LayoutLines = std::vector<LayoutLine>;

/// True when `line` ends with a nested "(" item. Such an item is always preceded by
/// nothing, a joining space or another "(" item; an argument whose text ends in "("
/// ends in an escaped parenthesis, so its last "(" follows a backslash.
bool ends_with_open_paren_item(std::string_view line);

/// The bytes that `append_value` puts between `line` and `value`: 0 or 1.
std::size_t space_needed(std::string_view line, std::string_view value);

/// Appends `value` to `line`: no separator after an empty line, before ")" or after a
/// nested "(" item, one space otherwise.
void append_value(std::string& line, std::string_view value);

/// The words joined by `append_value`, starting from the empty text.
std::string join_words(std::span<const std::string_view> words);

/// Adds the comment `text` to `lines`: after the last line when it is trailing and
/// fits there, above the last line when it is trailing and does not fit, and as a new
/// last line otherwise.
void push_comment(LayoutLines& lines, std::uint64_t indent, std::string_view text, bool trailing, std::uint64_t width);

/// `text` without its trailing Unicode White_Space characters.
std::string_view trim_trailing_white_space(std::string_view text);

/// Moves `lines` to the end of `out`.
void append_lines(LayoutLines& out, LayoutLines lines);

/// True when `word` is one of `words` (exact comparison).
bool contains(const std::vector<std::string>& words, std::string_view word);

}  // namespace drux
