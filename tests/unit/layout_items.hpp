#pragma once
// Shared by the formatter tests that lay out items: one-line builders, so that a table
// row reads like the command that it stands for.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formatter/layout.hpp"

namespace drux::testing {

/// An argument item on source line `line`. An item only views its text: pass a string
/// literal.
inline Item arg(std::string_view text, std::uint64_t line = 0) { return Item{.text = text, .line = line}; }

/// A comment item; `trailing` when it follows other text on its source line.
inline Item comment(std::string_view text, bool trailing) {
  return Item{.text = text, .is_comment = true, .trailing = trailing};
}

/// A layout line at `indent` levels below the argument indentation.
inline LayoutLine line(std::string text, std::uint64_t indent = 0, bool has_comment = false) {
  return LayoutLine{std::move(text), indent, has_comment};
}

}  // namespace drux::testing
