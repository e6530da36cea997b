#pragma once
/// Packing of value lists: one header (a keyword and further header words, possibly
/// none) with the values that belong to it becomes layout lines, shaped by the list
/// type, by the vertical-list rule (values that stand on separate source lines stay on
/// separate lines) and by the comment rules. A command line (`command_argv`) is packed
/// by the groups of its tokens (command_argv.hpp). Levels count from the command's
/// argument indentation; the levels added here are never subtracted from `width`.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formatter/layout.hpp"
#include "schema/schema.hpp"

namespace drux {

/// The layout lines of one run of values without comments, under `header`, at
/// `base_indent`. `offset` lowers the threshold of the vertical-list rule.
LayoutLines pack_value_items(std::int64_t threshold, std::uint64_t base_indent,
                             std::span<const std::string_view> header, std::span<const Item> values,
                             std::uint64_t width, ListType list_type, std::uint64_t offset);

/// The layout lines of a command line: the tokens of `values` grouped, then the
/// header and all groups on one line when they fit, otherwise the header alone and
/// the groups filled greedily one level deeper. With an empty header the groups are
/// filled at `indent`.
LayoutLines pack_command_argv(std::uint64_t indent, std::span<const std::string_view> header,
                              std::span<const std::string_view> values, std::uint64_t width);

/// The layout lines of a whole value list whose items may include comments. Its lines
/// start at level 0.
LayoutLines pack_arg_items(std::int64_t threshold, std::span<const std::string_view> header,
                           std::span<const Item> items, std::uint64_t width, ListType list_type);

}  // namespace drux
