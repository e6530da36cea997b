#pragma once
/// The collection of a command's arguments and comments as items, in source order.
/// Argument tokens that touch in the source form one argument; so does a
/// make-variable reference `$(NAME)` that touches the "$" ending an unquoted argument,
/// which CMake reads as part of that argument. Every other nested parenthesis is an
/// argument of its own.

#include <optional>
#include <string_view>
#include <vector>

#include "cst/command_node.hpp"
#include "formatter/layout.hpp"

namespace drux {

/// The arguments and comments of a command whose first token is its name, read from
/// its pieces (`CommandNode::args_with_trivia`).
std::vector<Item> command_items(const CommandNode& command);

/// Takes out the first item when it is a trailing comment before any argument (a
/// comment on the line of the name or of the "(") and returns its text.
std::optional<std::string_view> take_comment_after_paren(std::vector<Item>& items);

}  // namespace drux
