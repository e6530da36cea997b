#pragma once
/// Syntax kinds of the CMake syntax tree. The numeric values are stable: they are
/// what the tree stores and what the dump names.

#include <cstdint>
#include <string_view>

namespace drux {

enum class SyntaxKind : std::uint16_t {
  WHITESPACE = 0,
  COMMENT = 1,
  BRACKET_ARGUMENT = 2,
  L_PAREN = 3,
  R_PAREN = 4,
  QUOTED_ARGUMENT = 5,
  UNQUOTED_ARGUMENT = 6,
  ERROR = 7,
  ROOT = 8,
  COMMAND = 9,
};

/// The text form of a kind, as the tree dump writes it.
std::string_view kind_name(SyntaxKind kind);

/// The kind stored as `raw`. A value above 9 is an internal fault: the process aborts
/// with a message. Trees built by the parser never hold such a value.
SyntaxKind kind_from_raw(std::uint16_t raw);

inline std::uint16_t kind_to_raw(SyntaxKind kind) { return static_cast<std::uint16_t>(kind); }

}  // namespace drux
