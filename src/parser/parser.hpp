#pragma once
/// The parser: builds the lossless syntax tree of one CMake source text. It never
/// fails: what does not fit the command grammar becomes ERROR tokens, and the texts
/// of all tokens, in tree order, are the input byte for byte.
///
/// Shape: ROOT holds COMMAND nodes and the whitespace and comments between them. A
/// COMMAND holds its first token (an UNQUOTED_ARGUMENT name, or an ERROR token when
/// another kind stands there), the trivia after it, and, when "(" follows, every token
/// up to the matching ")" (or to the end of the text), nested parentheses flat.

#include <optional>
#include <string>

#include "syntax/lexer.hpp"
#include "syntax/tree.hpp"

namespace drux {

/// One parse of one text; `parse` consumes it.
class Parser {
 public:
  /// Takes the text, sets up the lexer over it and reads the first token.
  explicit Parser(std::string text);

  /// Builds the whole tree. Never fails.
  SyntaxTree parse() &&;

 private:
  struct Current {
    SyntaxKind kind;
    std::uint32_t start;
    std::uint32_t end;
  };

  /// Scans the next token into `current_` (nothing at the end of the text).
  void advance();
  /// Appends `current_` with `kind` to the innermost open node and advances.
  void bump_as(SyntaxKind kind);
  /// Appends whitespace and comments to the innermost open node.
  void eat_trivia();

  TreeBuilder builder_;
  Lexer lexer_;
  std::optional<Current> current_;
};

/// Parses `text` into a tree that owns its own copy of the text.
SyntaxTree parse_text(std::string text);

}  // namespace drux
