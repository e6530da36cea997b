#pragma once
/// Command lines of other programs inside a command (lists of type `command_argv`):
/// their tokens are grouped into unbreakable groups, so that a flag stays on the line
/// of its value and a shell redirection on the line of its target. Grouping knows
/// nothing of lines; `pack_command_argv` (packing.hpp) packs the groups.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drux {

/// True for a shell redirection operator such as ">", ">>", "2>" or "&>" (without its
/// target).
bool is_redirect_operator(std::string_view token);

/// True when `token` reads as a floating-point number: a sign, decimal digits with a
/// fraction and an exponent, or inf, infinity and nan in any letter case.
bool is_number(std::string_view token);

/// Groups the tokens: a redirection with its target, a flag with its value, and every
/// token after "--" alone.
std::vector<std::string> group_command_argv(std::span<const std::string_view> tokens);

}  // namespace drux
