#pragma once
/// The layout of a command without a schema: every word that looks like a keyword
/// opens a value list, which is packed under it.

#include <cstdint>
#include <span>
#include <string_view>

#include "formatter/layout.hpp"

namespace drux {

/// True for a word that the keyword rule treats as a keyword: at least 3 bytes of ASCII
/// capitals, digits and underscores, starting with a capital, and not YES, OFF, TRUE
/// or FALSE.
bool is_keyword(std::string_view word);

/// The layout lines of a command without a schema.
LayoutLines layout_without_schema(std::int64_t threshold, std::span<const Item> items, std::uint64_t width);

}  // namespace drux
