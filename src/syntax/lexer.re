// The CMake token rules as an re2c state machine. re2c works on UTF-8 here, so the
// character classes below are sets of code points and a match never splits a
// character. The end of the text is found by offset (the `$` rule), never by a NUL
// sentinel: NUL is an ordinary unquoted-argument byte.
//
// The state machine decides the token kind from the first characters; bracket forms,
// line comments and quoted arguments are then finished by byte searches. It holds no
// list of Unicode white space: whether a control or non-ASCII character in an unquoted
// argument is white space (an error span of its own) is asked of the UTF-8 layer, one
// such character at a time, so printable ASCII never takes that path.

#include "syntax/lexer.hpp"

#include <cstring>
#include <string>

#include "syntax/utf8.hpp"

namespace drux {

namespace {

/// The end of the first closing bracket with `level` "=" characters ("]", "=", "]")
/// that starts at or after `from` in `text`, or npos when there is none.
std::size_t bracket_close_end(std::string_view text, std::size_t from, std::size_t level) {
  std::string closing(level + 2, '=');
  closing.front() = ']';
  closing.back() = ']';
  std::size_t found = text.find(closing, from);
  return found == std::string_view::npos ? found : found + closing.size();
}

}  // namespace

std::uint32_t Lexer::bracket_end(std::size_t from, std::size_t level) const {
  std::size_t end = bracket_close_end(text_, from, level);
  return static_cast<std::uint32_t>(end == std::string_view::npos ? text_.size() : end);
}

std::uint32_t Lexer::quoted_end() const {
  // Byte-wise: an escape takes the byte after the backslash, and the remaining bytes
  // of a multi-byte character are neither a quote nor a backslash, so this is the
  // same as stepping by characters.
  const char* data = text_.data();
  std::size_t size = text_.size();
  for (std::size_t i = start_ + 1; i < size; ++i) {
    char c = data[i];
    if (c == '"') return static_cast<std::uint32_t>(i + 1);
    if (c == '\\') ++i;  // past the end when the backslash is last: unclosed
  }
  return 0;
}

std::optional<SyntaxKind> Lexer::lex() {
  const std::size_t limit = text_.size();
  if (start_ >= limit) return std::nullopt;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text_.data());
  std::size_t cursor = start_;
  std::size_t marker = cursor;
  (void)marker;

  /*!re2c
    re2c:api = custom;
    re2c:api:style = free-form;
    re2c:yyfill:enable = 0;
    re2c:eof = 0;
    re2c:define:YYCTYPE = "unsigned char";
    re2c:define:YYPEEK = "(cursor < limit ? data[cursor] : 0)";
    re2c:define:YYSKIP = "++cursor;";
    re2c:define:YYBACKUP = "marker = cursor;";
    re2c:define:YYRESTORE = "cursor = marker;";
    re2c:define:YYLESSTHAN = "(limit - cursor < @@)";

    space          = [ \t\r\n];
    // Printable ASCII that belongs to an unquoted argument.
    plain          = [!-~] \ [()#"\\[\]];
    // A control or non-ASCII character: an unquoted-argument character unless it is
    // Unicode white space, which `unquoted_end` decides. Such white space is no
    // separator: each is an error of its own.
    other          = [^\t\r\n -~];
    escape         = "\\" [^];
    bracket_open   = "[" "="* "[";
    comment_open   = "#" bracket_open;

    $                        { return std::nullopt; }
    space+                   { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::WHITESPACE; }
    comment_open             {
                               end_ = bracket_end(cursor, cursor - start_ - 3);
                               return SyntaxKind::COMMENT;
                             }
    "#"                      {
                               // A line comment stops before the line feed; a carriage
                               // return before it belongs to the comment.
                               const void* lf = std::memchr(data + cursor, '\n', limit - cursor);
                               end_ = static_cast<std::uint32_t>(
                                   lf ? static_cast<const unsigned char*>(lf) - data : limit);
                               return SyntaxKind::COMMENT;
                             }
    bracket_open             {
                               end_ = bracket_end(cursor, cursor - start_ - 2);
                               return SyntaxKind::BRACKET_ARGUMENT;
                             }
    "[" "="*                 { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::ERROR; }
    "("                      { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::L_PAREN; }
    ")"                      { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::R_PAREN; }
    "\""                     {
                               std::uint32_t end = quoted_end();
                               if (end == 0) {
                                 end_ = static_cast<std::uint32_t>(limit);
                                 return SyntaxKind::ERROR;
                               }
                               end_ = end;
                               return SyntaxKind::QUOTED_ARGUMENT;
                             }
    // Printable ASCII and escapes only: the common case, decided here alone.
    (plain | escape)+        { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::UNQUOTED_ARGUMENT; }
    (plain | escape)* other  {
                               end_ = unquoted_end(cursor);
                               if (end_ > start_) return SyntaxKind::UNQUOTED_ARGUMENT;
                               // White space at the start: an error of that one character.
                               end_ = static_cast<std::uint32_t>(cursor);
                               return SyntaxKind::ERROR;
                             }
    "]"                      { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::ERROR; }
    // A backslash that ends the text, or a byte that starts no UTF-8 character.
    *                        { end_ = static_cast<std::uint32_t>(cursor); return SyntaxKind::ERROR; }
  */
}

std::uint32_t Lexer::unquoted_end(std::size_t cursor) const {
  const std::size_t limit = text_.size();
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text_.data());
  std::size_t marker = cursor;
  (void)marker;
  for (;;) {
    // The character just taken (a whole one): white space ends the argument before it.
    utf8::Utf8Step last = utf8::decode_before(text_, cursor);
    if (last.valid && utf8::is_whitespace(last.code_point)) return static_cast<std::uint32_t>(cursor - last.length);
    const std::size_t taken = cursor;
    /*!re2c
      (plain | escape)* other  { continue; }
      (plain | escape)+        { return static_cast<std::uint32_t>(cursor); }
      $                        { return static_cast<std::uint32_t>(taken); }
      *                        { return static_cast<std::uint32_t>(taken); }
    */
  }
}

}  // namespace drux
