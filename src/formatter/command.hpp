#pragma once
/// The formatting of one command: collect its arguments and comments, write it on one
/// line when it fits and holds no comment, and otherwise lay it out on several lines,
/// by its schema or, without one, by the keyword rule. Each stage is a function of
/// its own so that it can be called and tested alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/formatter.hpp"
#include "formatter/layout.hpp"
#include "schema/schema.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// Writes one COMMAND node to the formatter's output. Nodes that are not well-formed
/// commands (no name as their first token, or no "(") are written token by token.
void format_command(Formatter& formatter, SyntaxNode node);

/// The text between the name and "(": one space for the block commands (if, else,
/// foreach, while, block and their closers, after Unicode lower-casing), otherwise the
/// whitespace token after the name as written (a view into the tree), or nothing.
std::string_view name_paren_gap(std::string_view name, std::optional<SyntaxToken> after_name);

/// Appends the command on one line to `out`: name, gap, "(", the item texts joined by
/// `append_value` (starting from the empty text), and ")".
void append_one_line(std::string& out, std::string_view name, std::string_view gap,
                     const std::vector<Item>& items);

/// Moves each trailing comment that follows an option of `schema` on a source line that
/// holds at least two arguments before it and does not fit `width` with it: it goes
/// on its own line before that line's first argument.
void move_trailing_comments(std::vector<Item>& items, const FunctionSchema& schema, std::uint64_t width);

}  // namespace drux
