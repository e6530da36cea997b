/*
 * Maps syntax kinds to the names that the tree dump prints, and turns stored 16-bit values back
 * into kinds. Values above COMMAND (9) abort the process with a message.
 */
#include "syntax/syntax_kind.hpp"

#include <cstdio>
#include <cstdlib>

namespace drux {

std::string_view kind_name(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::WHITESPACE: return "WHITESPACE";
    case SyntaxKind::COMMENT: return "COMMENT";
    case SyntaxKind::BRACKET_ARGUMENT: return "BRACKET_ARGUMENT";
    case SyntaxKind::L_PAREN: return "L_PAREN";
    case SyntaxKind::R_PAREN: return "R_PAREN";
    case SyntaxKind::QUOTED_ARGUMENT: return "QUOTED_ARGUMENT";
    case SyntaxKind::UNQUOTED_ARGUMENT: return "UNQUOTED_ARGUMENT";
    case SyntaxKind::ERROR: return "ERROR";
    case SyntaxKind::ROOT: return "ROOT";
    case SyntaxKind::COMMAND: return "COMMAND";
  }
  // Reached only for a value outside the named enumerators.
  return "ERROR";
}

SyntaxKind kind_from_raw(std::uint16_t raw) {
  // The enumerators run without gaps from 0 to 9, so any raw value up to 9 casts directly; raw 10
  // aborts.
  if (raw > kind_to_raw(SyntaxKind::COMMAND)) {
    std::fputs("assertion failed: raw.0 <= SyntaxKind::COMMAND as u16\n", stderr);
    std::abort();
  }
  return static_cast<SyntaxKind>(raw);
}

}  // namespace drux
