#pragma once
/// The formatting of one command, in two steps: `layout_command` decides how it is
/// written (token by token, on one line when it fits and holds no comment, or on
/// several lines, by its schema or, without one, by the keyword rule), and
/// `write_command` writes that. Each stage is a function of its own so that it can
/// be called and tested alone.

#include <optional>
#include <string_view>
#include <vector>

#include "cst/command_node.hpp"
#include "formatter/formatter.hpp"
#include "formatter/layout.hpp"

namespace drux {

/// How one command is written, decided before any of it is written.
struct CommandLayout {
  enum class Form {
    /// Token by token, as the text between commands: a node that is no well-formed
    /// command.
    as_written,
    /// On one line: the name, the gap, "(", the arguments joined by `append_value`,
    /// and ")".
    one_line,
    /// The name, the gap, "(", the comment after it, `lines` below, and ")".
    lines,
  };
  Form form = Form::as_written;
  /// The command's name and the text between it and "(".
  std::string_view name;
  std::string_view gap;
  /// one_line: the arguments.
  std::vector<Item> items;
  /// lines: a comment on the line of the name or of "(", before any argument.
  std::optional<std::string_view> comment_after_paren;
  /// lines: the argument lines, levels counted from the argument indentation.
  LayoutLines lines;
  /// lines: the first line follows "(" directly (`no_break_first_argument`).
  bool first_line_after_paren = false;
  /// lines: the first line follows "(" and is the only one, at level 0 without a
  /// comment: ")" follows it when the output line has room for it.
  bool close_after_first_line = false;
};

/// Decides how `command` is written at the current point of the formatter's output.
/// Nodes that are not well-formed commands (no name as their first token, or no
/// "(") are written as they stand.
CommandLayout layout_command(const Formatter& formatter, const CommandNode& command);

/// Writes `command` to the formatter's output as `layout` says, starting with the
/// block indentation when the command begins a line.
void write_command(Formatter& formatter, const CommandNode& command, const CommandLayout& layout);

/// Writes one command to the formatter's output: `layout_command`, then `write_command`.
void format_command(Formatter& formatter, const CommandNode& command);

}  // namespace drux
