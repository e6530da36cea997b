#pragma once
/// The lexer of CMake source text. It is lossless and total: every byte of the text
/// belongs to exactly one token, tokens follow each other without gaps, and text that
/// fits no token rule comes back as an error span instead of a failure. Escapes,
/// variable references and continuations are never interpreted.

#include <cstdint>
#include <string_view>

#include "syntax/syntax_kind.hpp"

namespace drux {

/// What one scan found: a token kind (the values 0 to 6 are those of `SyntaxKind`),
/// an error span (which the parser stores as an `ERROR` token, hence the value 7), or
/// the end of the text.
enum class LexResult : std::uint8_t {
  WHITESPACE = 0,
  COMMENT = 1,
  BRACKET_ARGUMENT = 2,
  L_PAREN = 3,
  R_PAREN = 4,
  QUOTED_ARGUMENT = 5,
  UNQUOTED_ARGUMENT = 6,
  ERROR_SPAN = 7,
  END = 8,
};

/// The syntax kind a token or error span is stored with. Not valid for `END`.
inline SyntaxKind lex_result_kind(LexResult result) { return static_cast<SyntaxKind>(result); }

/// Scans one source text token by token. The lexer reads the text and never changes
/// it; the text must outlive the lexer. It needs no terminator after the text: NUL is
/// an ordinary byte, and the end is found by offset.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  /// Scans the token that begins at `start()` and sets `end()` to its end. At or past
  /// the end of the text it returns `END` and leaves `end()` unchanged. A token or
  /// error span is never empty and never splits a UTF-8 character.
  LexResult lex();

  /// Moves the start to the previous end, then scans: the usual way to step.
  LexResult next() {
    start_ = end_;
    return lex();
  }

  std::uint32_t start() const { return start_; }
  std::uint32_t end() const { return end_; }
  void set_start(std::uint32_t start) { start_ = start; }
  /// The text of the last token or error span: the source between the two offsets.
  std::string_view token_text() const { return text_.substr(start_, end_ - start_); }

 private:
  /// The end of a bracket form whose opening (with `level` "=" characters) ends at
  /// `from`: after the first closing "]", `level` "=", "]", or the end of the text.
  std::uint32_t bracket_end(std::size_t from, std::size_t level) const;
  /// The end of a quoted argument whose opening quote is at `start_`, or 0 when the
  /// text ends before its closing quote.
  std::uint32_t quoted_end() const;

  std::string_view text_;
  std::uint32_t start_ = 0;
  std::uint32_t end_ = 0;
};

}  // namespace drux
