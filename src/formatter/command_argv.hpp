#pragma once
/// Command lines of other programs inside a command (lists of type `command_argv`):
/// a flag stays on the line of its value and a shell redirection on the line of its
/// target. Tokens are grouped into unbreakable groups, and the groups are packed into
/// layout lines.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/layout.hpp"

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

/// The layout lines of a command line: the header and all groups on one line when they
/// fit, otherwise the header alone and the groups filled greedily one level deeper.
/// With an empty header the groups are filled at `indent`.
LayoutLines pack_command_argv(std::uint64_t indent, std::span<const std::string_view> header,
                              std::span<const std::string_view> values, std::uint64_t width);

}  // namespace drux
