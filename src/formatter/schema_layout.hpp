#pragma once
/// The layout of a command's arguments by its schema: the mode word, the positional
/// arguments, options, one-value keywords, sections with a schema of their own,
/// compound keywords, value lists and runs of unclaimed words each become layout
/// lines. Modes and sections are laid out by the same operation, recursively. Every
/// item ends up in exactly one line; comments are never dropped.

#include <cstdint>
#include <span>

#include "formatter/layout.hpp"
#include "schema/schema.hpp"

namespace drux {

/// The layout lines of `items` under `schema`. `width` is the room of one line,
/// `first_line_width` the room of a mode's first line, and `offset` lowers the
/// threshold of the vertical-list rule for the positional arguments.
LayoutLines layout_schema_args(std::int64_t threshold, std::span<const Item> items, const FunctionSchema& schema,
                               std::uint64_t width, std::uint64_t first_line_width, std::uint64_t offset);

}  // namespace drux
