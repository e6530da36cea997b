/*
 * Checks the lexer token by token. lex_all drains Lexer::next into pairs of kind and text, and
 * run_cases compares them with expected lists, tagging each case with the __LINE__ written into
 * its row so that a failure names the row. Fixed tables cover whitespace runs, comments, bracket
 * and quoted arguments, escapes, error spans, bytes outside UTF-8, and offsets. reference_lex then
 * restates the token rules one character at a time with its own helpers, and a randomized test
 * compares it with the lexer on texts built from whole UTF-8 characters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "syntax/lexer.hpp"

namespace drux {
namespace {

// One token as the tests see it: its kind and its own copy of the text, compared field by field so
// that whole token lists can be compared with EXPECT_EQ.
struct Lexed {
  SyntaxKind kind;
  std::string text;
  friend bool operator==(const Lexed&, const Lexed&) = default;
};

// Lets gtest print a token as kind:"text", writing control bytes and bytes from 0x7F up as \x and
// hex digits so a failure stays on one readable line; the stream goes back to decimal after each
// byte.
std::ostream& operator<<(std::ostream& os, const Lexed& lexed) {
  os << kind_name(lexed.kind) << ":\"";
  for (unsigned char c : lexed.text) {
    if (c < 0x20 || c >= 0x7F) {
      os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    } else {
      os << c;
    }
  }
  return os << '"';
}

// Calls next until it yields no kind, copying token_text after each call so that every Lexed owns
// its text.
std::vector<Lexed> lex_all(std::string_view text) {
  std::vector<Lexed> out;
  Lexer lexer(text);
  while (std::optional<SyntaxKind> kind = lexer.next()) out.push_back({*kind, std::string(lexer.token_text())});
  return out;
}

// One table row; `line` is reported through SCOPED_TRACE so that a failure points at its row among
// many.
struct Case {
  int line;
  std::string input;
  std::vector<Lexed> expected;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(lex_all(c.input), c.expected);
  }
}

// Short names keep each expected token list on one row.
const SyntaxKind WS = SyntaxKind::WHITESPACE;
const SyntaxKind COMMENT = SyntaxKind::COMMENT;
const SyntaxKind BRACKET = SyntaxKind::BRACKET_ARGUMENT;
const SyntaxKind LP = SyntaxKind::L_PAREN;
const SyntaxKind RP = SyntaxKind::R_PAREN;
const SyntaxKind QUOTED = SyntaxKind::QUOTED_ARGUMENT;
const SyntaxKind UNQ = SyntaxKind::UNQUOTED_ARGUMENT;
const SyntaxKind ERR = SyntaxKind::ERROR;

TEST(Lexer, BasicTokensAndWhitespace) {
  run_cases({
      {__LINE__, "", {}},
      {__LINE__, "project(foo)\n", {{UNQ, "project"}, {LP, "("}, {UNQ, "foo"}, {RP, ")"}, {WS, "\n"}}},
      {__LINE__, " \n\t\n ", {{WS, " \n\t\n "}}},
      {__LINE__, "\r\n", {{WS, "\r\n"}}},
      {__LINE__, "((a))", {{LP, "("}, {LP, "("}, {UNQ, "a"}, {RP, ")"}, {RP, ")"}}},
      {__LINE__, "${VAR}", {{UNQ, "${VAR}"}}},
      {__LINE__, "x;y", {{UNQ, "x;y"}}},
      {__LINE__, "a=b<c>'d'$", {{UNQ, "a=b<c>'d'$"}}},
      {__LINE__, "a#b", {{UNQ, "a"}, {COMMENT, "#b"}}},
      {__LINE__, "a\"b\"c", {{UNQ, "a"}, {QUOTED, "\"b\""}, {UNQ, "c"}}},
  });
}

// A NUL or control byte continues an unquoted argument and sits inside bracket and quoted
// arguments; std::string with an explicit length keeps NUL bytes that construction from a plain
// literal would stop at.
TEST(Lexer, NulAndControlBytesAreArgumentCharacters) {
  // clang-format off
  run_cases({
      {__LINE__, std::string("a\0b", 3), {{UNQ, std::string("a\0b", 3)}}},
      {__LINE__, std::string("\0", 1), {{UNQ, std::string("\0", 1)}}},
      {__LINE__, std::string("x\0", 2), {{UNQ, std::string("x\0", 2)}}},
      {__LINE__, "a\x01\x08\x0E\x1F\x7F" "b", {{UNQ, "a\x01\x08\x0E\x1F\x7F" "b"}}},
      {__LINE__, std::string("[[\0]]", 5), {{BRACKET, std::string("[[\0]]", 5)}}},
      {__LINE__, std::string("\"\0\"", 3), {{QUOTED, std::string("\"\0\"", 3)}}},
  });
  // clang-format on
}

TEST(Lexer, WhiteSpaceCharactersOutsideTheRunAreOneCharacterErrors) {
  // Every non-ASCII White_Space character, and vertical tab and form feed.
  for (const char* ch : {"\v", "\f", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x8A",
                         "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"}) {
    std::string c = ch;
    // The token is printed through operator<< so that a multi-byte character shows as hex escapes
    // in the trace.
    SCOPED_TRACE(testing::Message() << "character of " << c.size() << " bytes: " << (Lexed{ERR, c}));
    // Each such character is one error token of all its bytes, splitting the argument around it;
    // two in a row give two errors, not one run.
    EXPECT_EQ(lex_all("a" + c + "b"), (std::vector<Lexed>{{UNQ, "a"}, {ERR, c}, {UNQ, "b"}}));
    EXPECT_EQ(lex_all(c + c), (std::vector<Lexed>{{ERR, c}, {ERR, c}}));
    // Escaped, it is part of the argument, all of its bytes.
    EXPECT_EQ(lex_all("a\\" + c + "b"), (std::vector<Lexed>{{UNQ, "a\\" + c + "b"}}));
  }
  // Neighbours of those code points and format characters do not split an argument:
  // U+0084, U+00A1, U+1FFF, U+200B, U+180E, U+FEFF, U+2030, U+3001.
  for (const char* ch : {"\xC2\x84", "\xC2\xA1", "\xE1\xBF\xBF", "\xE2\x80\x8B", "\xE1\xA0\x8E", "\xEF\xBB\xBF",
                         "\xE2\x80\xB0", "\xE3\x80\x81", "\xF0\x9F\x98\x80"}) {
    std::string text = std::string("a") + ch + "b";
    SCOPED_TRACE(testing::Message() << (Lexed{UNQ, text}));
    EXPECT_EQ(lex_all(text), (std::vector<Lexed>{{UNQ, text}}));
  }
  // Runs of several such characters, white space between them.
  // clang-format off
  run_cases({
      {__LINE__, "\xC3\xA9\x01\xC3\xBC\xC2\xA0x\xE2\x80\x8B\xE3\x80\x80",
       {{UNQ, "\xC3\xA9\x01\xC3\xBC"}, {ERR, "\xC2\xA0"}, {UNQ, "x\xE2\x80\x8B"}, {ERR, "\xE3\x80\x80"}}},
      {__LINE__, "a\\\xC2\xA0\xC3\xA9\f(", {{UNQ, "a\\\xC2\xA0\xC3\xA9"}, {ERR, "\f"}, {LP, "("}}},
  });
  // clang-format on
}

// A leading mark joins the name after it into one unquoted argument, which then stops before '#'
// or a line feed like any other argument.
TEST(Lexer, ByteOrderMarkIsAnArgumentCharacter) {
  run_cases({
      {__LINE__, "\xEF\xBB\xBFproject(x)", {{UNQ, "\xEF\xBB\xBFproject"}, {LP, "("}, {UNQ, "x"}, {RP, ")"}}},
      {__LINE__, "\xEF\xBB\xBF# c", {{UNQ, "\xEF\xBB\xBF"}, {COMMENT, "# c"}}},
      {__LINE__, "\xEF\xBB\xBF\n", {{UNQ, "\xEF\xBB\xBF"}, {WS, "\n"}}},
  });
}

// An unbracketed comment stops before the line feed, so a carriage return stays in it. A bracket
// comment may span lines, and one left unclosed or closed at another level runs to the end. A '#'
// followed by an incomplete opening is a plain line comment.
TEST(Lexer, Comments) {
  run_cases({
      {__LINE__, "#", {{COMMENT, "#"}}},
      {__LINE__, "# c\r\nx", {{COMMENT, "# c\r"}, {WS, "\n"}, {UNQ, "x"}}},
      {__LINE__, "#[[a]]b", {{COMMENT, "#[[a]]"}, {UNQ, "b"}}},
      {__LINE__, "#[[a\nb]]\n", {{COMMENT, "#[[a\nb]]"}, {WS, "\n"}}},
      {__LINE__, "#[=[x]]\ny", {{COMMENT, "#[=[x]]\ny"}}},
      {__LINE__, "#[=[x]==]]=]z", {{COMMENT, "#[=[x]==]]=]"}, {UNQ, "z"}}},
      {__LINE__, "#[=x\ny", {{COMMENT, "#[=x"}, {WS, "\n"}, {UNQ, "y"}}},
      {__LINE__, "#[", {{COMMENT, "#["}}},
      {__LINE__, "#[==", {{COMMENT, "#[=="}}},
      {__LINE__, "#[[", {{COMMENT, "#[["}}},
      {__LINE__, "#x[[a\nb]]", {{COMMENT, "#x[[a"}, {WS, "\n"}, {UNQ, "b"}, {ERR, "]"}, {ERR, "]"}}},
      {__LINE__, "#\"open\n(", {{COMMENT, "#\"open"}, {WS, "\n"}, {LP, "("}}},
  });
}

// The closing bracket must carry as many '=' as the opening: in "[==[a]=]b]===]c]==]d" only "]==]"
// closes, so "d" starts a new argument. A bracket with no close runs to the end of the text.
TEST(Lexer, BracketArguments) {
  run_cases({
      {__LINE__, "foo[[x]]", {{UNQ, "foo"}, {BRACKET, "[[x]]"}}},
      {__LINE__, "[[]]", {{BRACKET, "[[]]"}}},
      {__LINE__, "[=[a]]]=]", {{BRACKET, "[=[a]]]=]"}}},
      {__LINE__, "[=[x]]", {{BRACKET, "[=[x]]"}}},
      {__LINE__, "[[", {{BRACKET, "[["}}},
      {__LINE__, "[=[a]=]]", {{BRACKET, "[=[a]=]"}, {ERR, "]"}}},
      {__LINE__, "[==[a]=]b]===]c]==]d", {{BRACKET, "[==[a]=]b]===]c]==]"}, {UNQ, "d"}}},
      {__LINE__, "[[a\n\"#(]]x", {{BRACKET, "[[a\n\"#(]]"}, {UNQ, "x"}}},
      // The closing bracket is searched after the opening, never inside it.
      {__LINE__, "[=[]=]", {{BRACKET, "[=[]=]"}}},
  });
}

// A '[' that does not begin a full opening is one error covering it and the '=' signs right after
// it, so "[==x" yields the error "[==" and then "x".
TEST(Lexer, BracketErrorSpans) {
  run_cases({
      {__LINE__, "[", {{ERR, "["}}},
      {__LINE__, "]", {{ERR, "]"}}},
      {__LINE__, "a[1]", {{UNQ, "a"}, {ERR, "["}, {UNQ, "1"}, {ERR, "]"}}},
      {__LINE__, "[==x", {{ERR, "[=="}, {UNQ, "x"}}},
      {__LINE__, "[==", {{ERR, "[=="}}},
      {__LINE__, "[=]", {{ERR, "[="}, {ERR, "]"}}},
      {__LINE__, "[ [", {{ERR, "["}, {WS, " "}, {ERR, "["}}},
  });
}

// Inside quotes a backslash takes the next character whatever it is, a quote or a line feed
// included; a quote left open, or ending right after a backslash, makes the rest of the text one
// error.
TEST(Lexer, QuotedArguments) {
  run_cases({
      {__LINE__, "\"\"", {{QUOTED, "\"\""}}},
      {__LINE__, "\"a\\\"b\"", {{QUOTED, "\"a\\\"b\""}}},
      {__LINE__, "\"a\\\\\"b", {{QUOTED, "\"a\\\\\""}, {UNQ, "b"}}},
      {__LINE__, "\"a\nb\\\nc\"", {{QUOTED, "\"a\nb\\\nc\""}}},
      {__LINE__, "\"a(b)#c[[d]]\"", {{QUOTED, "\"a(b)#c[[d]]\""}}},
      {__LINE__, "\"\\\xC2\xA0\"", {{QUOTED, "\"\\\xC2\xA0\""}}},
      {__LINE__, "\"abc\ndef", {{ERR, "\"abc\ndef"}}},
      {__LINE__, "\"\\", {{ERR, "\"\\"}}},
      {__LINE__, "\"a\\\"", {{ERR, "\"a\\\""}}},
      {__LINE__, "\"", {{ERR, "\""}}},
      {__LINE__, "x\"a", {{UNQ, "x"}, {ERR, "\"a"}}},
  });
}

// Outside quotes a backslash takes exactly one following character, so in "a\\\r\n" it takes the
// carriage return and the line feed becomes whitespace; a backslash that ends the text is a
// one-byte error of its own.
TEST(Lexer, UnquotedEscapes) {
  run_cases({
      {__LINE__, "a\\;b", {{UNQ, "a\\;b"}}},
      {__LINE__, "a\\ b", {{UNQ, "a\\ b"}}},
      {__LINE__, "a\\\nb", {{UNQ, "a\\\nb"}}},
      {__LINE__, "a\\\r\n", {{UNQ, "a\\\r"}, {WS, "\n"}}},
      {__LINE__, "\\(x\\)\\#\\\"\\[\\]\\\\", {{UNQ, "\\(x\\)\\#\\\"\\[\\]\\\\"}}},
      {__LINE__, "\\\\", {{UNQ, "\\\\"}}},
      {__LINE__, "a\\", {{UNQ, "a"}, {ERR, "\\"}}},
      {__LINE__, "\\", {{ERR, "\\"}}},
      {__LINE__, "a\\\\\\", {{UNQ, "a\\\\"}, {ERR, "\\"}}},
      {__LINE__, std::string("a\\\0", 3), {{UNQ, std::string("a\\\0", 3)}}},
  });
}

// lex scans one token from the current start and reports its offsets; set_start moves the start so
// the same text can be scanned again from inside a token.
TEST(Lexer, OffsetsAndEndMark) {
  Lexer lexer("ab (");
  EXPECT_EQ(lexer.lex(), SyntaxKind::UNQUOTED_ARGUMENT);
  EXPECT_EQ(lexer.start(), 0u);
  EXPECT_EQ(lexer.end(), 2u);
  // Scanning again from a chosen start.
  lexer.set_start(1);
  EXPECT_EQ(lexer.lex(), SyntaxKind::UNQUOTED_ARGUMENT);
  EXPECT_EQ(lexer.token_text(), "b");
  // next continues after the previous token; past the end it yields nullopt again and again, and
  // end stays at the text's size.
  EXPECT_EQ(lexer.next(), SyntaxKind::WHITESPACE);
  EXPECT_EQ(lexer.next(), SyntaxKind::L_PAREN);
  EXPECT_EQ(lexer.end(), 4u);
  EXPECT_EQ(lexer.next(), std::nullopt);
  EXPECT_EQ(lexer.end(), 4u);
  EXPECT_EQ(lexer.next(), std::nullopt);

  // On empty text lex yields no kind and end is 0.
  Lexer empty("");
  EXPECT_EQ(empty.lex(), std::nullopt);
  EXPECT_EQ(empty.end(), 0u);
}

TEST(Lexer, TextNeedsNoTerminator) {
  // The view ends in the middle of a buffer; the bytes after it must not be read as
  // part of the last token.
  const char buffer[] = "abc)def";
  EXPECT_EQ(lex_all(std::string_view(buffer, 2)), (std::vector<Lexed>{{UNQ, "ab"}}));
  const char bracket[] = "[[x]]";
  EXPECT_EQ(lex_all(std::string_view(bracket, 4)), (std::vector<Lexed>{{BRACKET, "[[x]"}}));
  const char quoted[] = "\"a\"";
  EXPECT_EQ(lex_all(std::string_view(quoted, 2)), (std::vector<Lexed>{{ERR, "\"a"}}));
}

TEST(Lexer, LastTokensThatTheEndCutsOff) {
  // Each text, and whether the end of the text cuts its last token off (a bracket
  // form without its closing bracket, a quote without its closing quote, a backslash
  // without its character): exactly then a line break and ")" after the text are
  // read into that token.
  const std::pair<const char*, bool> cases[] = {
      {"[[x", true},  {"[=[x]]", true},      {"[=[", true},     {"[[x]]", false}, {"[=[x]=]", false}, {"[=[]=]", false},
      {"#[[x", true}, {"#[==[x]=]", true},   {"#[[x]]", false}, {"# x", false},   {"#[=x", false},    {"#[", false},
      {"#", false},   {"\"a", true},         {"\"a\\\"", true}, {"\"", true},     {"\"a\"", false},   {"a\\", true},
      {"\\", true},   {"a\\\\", false},      {"[==", false},    {"]", false},     {"a", false},       {"(", false},
      {")", false},   {"a \xC2\xA0", false}, {"\xC2", false},
  };
  // Appending a line feed and ")" adds exactly a whitespace and an R_PAREN token when the last
  // token was complete, while a cut-off token swallows them. For example "[[x" gives one bracket
  // token and "[[x\n)" still gives one, so kept is false.
  for (auto [text, cut_off] : cases) {
    SCOPED_TRACE(text);
    std::vector<Lexed> tokens = lex_all(text);
    std::vector<Lexed> continued = lex_all(std::string(text) + "\n)");
    bool kept = continued.size() == tokens.size() + 2 && std::equal(tokens.begin(), tokens.end(), continued.begin());
    EXPECT_EQ(kept, !cut_off);
  }
}

TEST(Lexer, BytesThatStartNoCharacterAreErrorsOfOneByte) {
  // Not UTF-8: the driver never passes such text, but the lexer still keeps every byte.
  // clang-format off
  run_cases({
      {__LINE__, "a\xFF" "b", {{UNQ, "a"}, {ERR, "\xFF"}, {UNQ, "b"}}},
      {__LINE__, "\xC2", {{ERR, "\xC2"}}},
      {__LINE__, "\\\x80", {{ERR, "\\"}, {ERR, "\x80"}}},
      {__LINE__, "\"\xFF\"", {{QUOTED, "\"\xFF\""}}},
      {__LINE__, "a\xE3\x80", {{UNQ, "a"}, {ERR, "\xE3"}, {ERR, "\x80"}}},
      {__LINE__, "\xC0\x80", {{ERR, "\xC0"}, {ERR, "\x80"}}},
      {__LINE__, "a\xF4\x90\x80", {{UNQ, "a"}, {ERR, "\xF4"}, {ERR, "\x90"}, {ERR, "\x80"}}},
      // The state machine reads a surrogate's encoding as a character.
      {__LINE__, "a\xED\xA0\x80" "b", {{UNQ, "a\xED\xA0\x80" "b"}}},
  });
  // clang-format on
}

// An independent, character-by-character reading of the token rules, compared with
// the generated state machine on many random texts.
std::size_t char_length(std::string_view text, std::size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  // The length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0
  // three, else four. It is clipped to the bytes left, so a character cut by the end of the text
  // is never read past it.
  std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - i);
}

char32_t code_point(std::string_view text, std::size_t i) {
  std::size_t n = char_length(text, i);
  auto b = static_cast<unsigned char>(text[i]);
  // Keeps the payload bits that the lead byte has for its length, then shifts in six bits from
  // each following byte; those bytes are not checked, since the random texts are made of whole
  // characters.
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return cp;
}

// The four characters that make up whitespace tokens; all are ASCII, so the run loop in
// reference_lex can test single bytes.
bool is_run_space(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space characters that never join a run: each becomes a one-character error token, as the
// fixed tests above expect.
bool is_other_space(char32_t c) {
  return c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// Length of the bracket opening "[", "="*, "[" at `i`, or 0 when there is none.
std::size_t opening_length(std::string_view text, std::size_t i) {
  if (i >= text.size() || text[i] != '[') return 0;
  std::size_t j = i + 1;
  while (j < text.size() && text[j] == '=') ++j;
  // Counts the '[', the '=' signs and the second '['; for "[==[" that is 4, and the bracket's
  // level is this length minus 2.
  return j < text.size() && text[j] == '[' ? j + 1 - i : 0;
}

// Returns the offset just past the first ']' followed by exactly `level` '=' and another ']',
// searching from `after` so the opening is never taken as its own close. For "[=[a]]]=]" at level
// 1 the ']' at 4 and 5 fail, and the one at 6 closes, giving 9; with no close it returns the
// text's size.
std::size_t bracket_close(std::string_view text, std::size_t after, std::size_t level) {
  for (std::size_t j = after; j < text.size(); ++j) {
    if (text[j] != ']') continue;
    std::size_t k = j + 1;
    while (k < text.size() && k - j - 1 < level && text[k] == '=') ++k;
    if (k - j - 1 == level && k < text.size() && text[k] == ']') return k + 1;
  }
  return text.size();
}

// Decides each token from its first character, then finds its end the way the rules describe,
// falling back to an unquoted argument that runs until a delimiter.
std::vector<Lexed> reference_lex(std::string_view text) {
  std::vector<Lexed> out;
  std::size_t i = 0;
  // Appends the text from i to `end` and moves i there, so each branch only has to find where its
  // token ends.
  auto emit = [&](SyntaxKind kind, std::size_t end) {
    out.push_back({kind, std::string(text.substr(i, end - i))});
    i = end;
  };
  while (i < text.size()) {
    char32_t c = code_point(text, i);
    std::size_t j = i;
    if (is_run_space(c)) {
      while (j < text.size() && is_run_space(static_cast<unsigned char>(text[j]))) ++j;
      emit(WS, j);
    } else if (c == '#') {
      std::size_t open = opening_length(text, i + 1);
      if (open > 0) {
        // The level is open minus 2, the number of '=', and the close is searched for after the
        // '#' and the whole opening.
        emit(COMMENT, bracket_close(text, i + 1 + open, open - 2));
      } else {
        std::size_t lf = text.find('\n', i);
        // The comment ends before the line feed, which starts the next whitespace token.
        emit(COMMENT, lf == std::string_view::npos ? text.size() : lf);
      }
    } else if (c == '[') {
      std::size_t open = opening_length(text, i);
      if (open > 0) {
        emit(BRACKET, bracket_close(text, i + open, open - 2));
      } else {
        // A '[' without a full opening, together with any '=' after it, is one error.
        ++j;
        while (j < text.size() && text[j] == '=') ++j;
        emit(ERR, j);
      }
    } else if (c == '(' || c == ')') {
      emit(c == '(' ? LP : RP, i + 1);
    } else if (c == '"') {
      ++j;
      while (true) {
        if (j >= text.size()) {
          emit(ERR, text.size());
          break;
        }
        if (text[j] == '"') {
          emit(QUOTED, j + 1);
          break;
        }
        // A backslash skips the whole next character; one that is the last byte leaves the quote
        // unclosed.
        if (text[j] == '\\') {
          if (j + 1 >= text.size()) {
            emit(ERR, text.size());
            break;
          }
          j += 1 + char_length(text, j + 1);
        } else {
          j += char_length(text, j);
        }
      }
    } else if (c == ']' || is_other_space(c) || (c == '\\' && i + 1 == text.size())) {
      emit(ERR, i + char_length(text, i));
    } else {
      while (j < text.size()) {
        char32_t d = code_point(text, j);
        if (d == '\\') {
          // A backslash at the very end is left for the next token, which becomes its one-byte
          // error.
          if (j + 1 >= text.size()) break;
          j += 1 + char_length(text, j + 1);
          continue;
        }
        // Any of these ends the argument; other characters such as '=', ';' and '$', and
        // delimiters skipped by an escape, stay in it.
        if (is_run_space(d) || is_other_space(d) || d == '(' || d == ')' || d == '#' || d == '"' || d == '[' ||
            d == ']')
          break;
        j += char_length(text, j);
      }
      emit(UNQ, j);
    }
  }
  return out;
}

TEST(Lexer, AgreesWithACharacterByCharacterReadingOfTheRules) {
  // Whole UTF-8 characters and the pieces that matter to the rules.
  // clang-format off
  const std::vector<std::string> pieces = {
      "(", ")", "#", "[", "]", "=", "\"", "\\", "\n", "\r", " ", "\t", ";", "$", "{", "}", "a", "B",
      std::string("\0", 1), "\v", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x8B", "\xC3\xA9", "\xC2\x85",
      "\xF0\x9F\x98\x80", "[[", "]]", "[=[", "]=]", "#[[", "\\\n"};
  // A fixed seed makes any failure repeat on the next run.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    auto length = std::uniform_int_distribution<int>(0, 30)(random);
    for (int k = 0; k < length; ++k)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    std::vector<Lexed> expected = reference_lex(text);
    std::vector<Lexed> actual = lex_all(text);
    // Stops at the first mismatch so that only one text and its two token lists are reported.
    if (actual != expected) {
      ADD_FAILURE() << "text " << testing::PrintToString(text);
      EXPECT_EQ(actual, expected);
      break;
    }
  }
}

}  // namespace
}  // namespace drux

// clang-format on
