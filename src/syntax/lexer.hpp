#pragma once
/// The lexer of CMake source text. It is lossless and total: every byte of the text
/// belongs to exactly one token, tokens follow each other without gaps, and text that
/// fits no token rule comes back as an error span instead of a failure. Escapes,
/// variable references and continuations are never interpreted.

#include <cstdint>
#include <optional>
#include <string_view>

#include "syntax/syntax_kind.hpp"

namespace drux {

/// Scans one source text token by token. The lexer reads the text and never changes
/// it; the text must outlive the lexer. It needs no terminator after the text: NUL is
/// an ordinary byte, and the end is found by offset.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  /// Scans the token that begins at `start()`, sets `end()` to its end and returns its
  /// kind: `ERROR` for an error span. At or past the end of the text it returns nothing
  /// and leaves `end()` unchanged. A token or error span is never empty and never
  /// splits a UTF-8 character.
  std::optional<SyntaxKind> lex();

  /// Moves the start to the previous end, then scans: the usual way to step.
  std::optional<SyntaxKind> next() {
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
  /// The end of the unquoted argument at `start_`, which the state machine has taken
  /// up to `cursor`, the last character taken being a control or non-ASCII one: the
  /// start of the first such character that is Unicode white space, or else where the
  /// argument's characters end.
  std::uint32_t unquoted_end(std::size_t cursor) const;

  std::string_view text_;
  std::uint32_t start_ = 0;
  std::uint32_t end_ = 0;
};

}  // namespace drux
