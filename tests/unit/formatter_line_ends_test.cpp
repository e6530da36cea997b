// Line ends: a text whose every line feed follows a carriage return is formatted as
// its LF twin and written back with CR LF; any other text is formatted as it stands.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "builtin_schemas/builtin_schemas.hpp"
#include "cst/command_node.hpp"
#include "format_text.hpp"
#include "formatter/formatter.hpp"
#include "formatter/line_ends.hpp"

namespace drux {
namespace {

TEST(LineEnds, EveryLineFeedAfterACarriageReturnAndTheTwinWithoutThem) {
  struct Case {
    std::string_view text;
    bool crlf;
    std::string_view twin;  // for a CR LF text: the text without the carriage return before each line feed
  };
  const Case cases[] = {
      {"a\nb\n", false, ""},                   // line feeds alone
      {"a\r\nb\r\n", true, "a\nb\n"},          // CR LF throughout
      {"a\r\nb", true, "a\nb"},                // the last line without a line end
      {"\r\n", true, "\n"},                    // a line end alone
      {"a\r\nb\nc\r\n", false, ""},            // mixed
      {"\na\r\n", false, ""},                  // a line feed at the very start
      {"a\r \n", false, ""},                   // a blank between the two
      {"a\rb\r", false, ""},                   // carriage returns alone
      {"foo(a b)", false, ""},                 // no line feed at all
      {"", false, ""},                         // no text
      {"a\rb\r\nc\r\n", true, "a\rb\nc\n"},    // a lone carriage return stays
      {"a\r\r\nb\r\n", true, "a\r\nb\n"},      // only one carriage return is taken
      {"[[a\r\nb]]\r\n", true, "[[a\nb]]\n"},  // inside a token too
      {"[[a\nb]]\r\n", false, ""},             // a line feed alone inside a token
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(every_line_feed_after_carriage_return(c.text), c.crlf);
    const FileText file{std::string(c.text)};
    EXPECT_EQ(file.text(), c.text);
    EXPECT_EQ(file.root().text(), c.crlf ? c.twin : c.text);
    if (c.crlf) {
      EXPECT_EQ(without_carriage_returns(c.text), c.twin);
      EXPECT_EQ(with_carriage_returns(c.twin), c.text);
    }
  }
}

TEST(LineEnds, ACrLfTextIsLaidOutAsItsLfTwin) {
  // The compiled-in schemas, as the driver has them, and one command whose first
  // argument stays after "(".
  SchemaRegistry registry{builtin_schemas()};
  FunctionSchema no_break;
  no_break.no_break_first_argument = true;
  registry.schemas.insert_or_assign("nb", no_break);
  const std::string a44(44, 'a');
  const std::string b44(44, 'b');
  struct Case {
    int line;
    std::string input;
    std::string expected;
    LayoutSettings settings;
  };
  const Case cases[] = {
      // A backslash before CR LF: in the twin it escapes the line feed, and the
      // argument on the next line follows it after one space.
      {__LINE__, "set(X a \\\r\n    b)\r\n", "set(X a \\\r\n b)\r\n", {}},
      // A quoted argument that spans lines fits as its twin does: its carriage return
      // is not counted.
      {__LINE__, "set(V \"" + a44 + "\r\n" + b44 + "\" X)\r\n", "set(V \"" + a44 + "\r\n" + b44 + "\" X)\r\n", {}},
      {__LINE__, "foo(\"a\r\nb\" cc)\r\n", "foo(\"a\r\nb\" cc)\r\n", {.line_width = 13}},
      {__LINE__, "foo(\"a\r\nb\" ccc)\r\n", "foo(\r\n    \"a\r\nb\" ccc\r\n)\r\n", {.line_width = 13}},
      // A bracket argument that spans lines, likewise; its own line ends stay.
      {__LINE__, "foo([[a\r\nb]] ccc)\r\n", "foo([[a\r\nb]] ccc)\r\n", {.line_width = 16}},
      {__LINE__, "foo([[a\r\nb]] cccc)", "foo(\r\n    [[a\r\nb]] cccc\r\n)", {.line_width = 16}},
      // Every line break that the layout writes gets its carriage return. A comment's
      // blanks go; its carriage return comes back with the line break.
      {__LINE__, "foo(a # c \t\r\n b)\r\n", "foo(\r\n    a  # c\r\n    b\r\n)\r\n", {}},
      {__LINE__, "foo( # c\r\n)\r\n", "foo(  # c\r\n)\r\n", {}},
      {__LINE__, "foo(aaaa bbbb)\r\n", "foo(\r\n    aaaa\r\n    bbbb\r\n)\r\n", {.line_width = 10}},
      {__LINE__, "nb(aaaa bbbb cccc dddd)\r\n", "nb(aaaa bbbb cccc\r\n    dddd\r\n)\r\n", {.line_width = 20}},
      {__LINE__,
       "if(A)\r\n  foo(a # c\r\n   b)\r\nendif()\r\n",
       "if (A)\r\n    foo(\r\n        a  # c\r\n        b\r\n    )\r\nendif ()\r\n",
       {}},
      // A lone carriage return stays as it is and begins no line.
      {__LINE__, "x()\rfoo(aaaa bbbb)\r\n", "x()\rfoo(\r\n    aaaa\r\n    bbbb\r\n)\r\n", {.line_width = 10}},
      {__LINE__, "if(A)\r\nfoo()\r  bar()\r\nendif()\r\n", "if (A)\r\n    foo()\rbar()\r\nendif ()\r\n", {}},
      // Lines that all end in CR CR LF: only one carriage return is taken, and the
      // twin, whose lines end in CR LF, is formatted as it stands. The layout's line
      // breaks get one carriage return; the comment's own goes with its blanks.
      {__LINE__, "foo(a # c\r\r\n b)\r\r\n", "foo(\r\n    a  # c\r\n    b\r\n)\r\r\n", {}},
      // A single line feed alone makes a text with mixed line ends, formatted as it
      // stands: the layout writes line feeds alone, and the carriage returns inside
      // tokens count toward the width.
      {__LINE__, "foo(a # c\r\n b)\r\nbar()\n", "foo(\n    a  # c\n    b\n)\r\nbar()\n", {}},
      {__LINE__,
       "set(V \"" + a44 + "\r\n" + b44 + "\" X)\r\nfoo()\n",
       "set(V\n    \"" + a44 + "\r\n" + b44 + "\" X\n)\r\nfoo()\n",
       {}},
      {__LINE__, "foo([[a\r\nb]] ccc)\n", "foo(\n    [[a\r\nb]] ccc\n)\n", {.line_width = 16}},
      {__LINE__, "foo([[a\nb]] ccc)\r\n", "foo([[a\nb]] ccc)\r\n", {.line_width = 16}},
      // A file with one bare line feed, which the layout joins away: every line feed
      // of the result follows a carriage return, and read again it is a twin's file,
      // so it is laid out as one, and formatting it again keeps it. Here the twin's
      // backslash escapes each line feed, and the layout's line break after it makes an
      // empty line.
      {__LINE__,
       "set(X\\\r aaaa\\\r \n bbbb\\\r)\r\nfoo()\r\n",
       "set(X\\\r\n\r\n    aaaa\\\r\n\r\n    bbbb\\\r\n\r\n)\r\nfoo()\r\n",
       {.line_width = 12}},
      // No line feed at all.
      {__LINE__, "foo(aaaa bbbb)\r", "foo(\n    aaaa\n    bbbb\n)\r", {.line_width = 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    EXPECT_EQ(testing::format_text_to_fixed_point(c.input, c.settings, registry), c.expected);
    EXPECT_EQ(testing::format_text_to_fixed_point(c.expected, c.settings, registry), c.expected)
        << "formatting the expected text again changed it";
  }
}

TEST(LineEnds, TheOpenCommandIsFoundInTheLfTwin) {
  struct Case {
    int line;
    std::string_view text;
    std::optional<std::uint64_t> command_line;
  };
  const Case cases[] = {
      {__LINE__, "set(A 1)\nfoo(x\n", 2},
      {__LINE__, "set(A 1)\r\nfoo(x\r\n", 2},
      {__LINE__, "set(A 1)\r\nfoo(x)\r\n", std::nullopt},
      // In the twin the backslash escapes the line feed and joins "bar" to "foo\":
      // the open command begins on line 2. Read as it stands, "foo\" ends before the
      // line feed and "bar" begins the open command on line 3.
      {__LINE__, "set(A 1)\r\nfoo\\\r\nbar(x\r\n", 2},
      {__LINE__, "set(A 1)\nfoo\\\r\nbar(x\n", 3},
      {__LINE__, "set(A 1)\r\nfoo\\\r\nbar(x)\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case at line " << c.line);
    const FileText file{std::string(c.text)};
    std::optional<CommandNode> unclosed = unclosed_command(file.root());
    std::optional<std::uint64_t> line;
    if (unclosed) line = line_at(file.root().text(), unclosed->syntax().range().start);
    EXPECT_EQ(line, c.command_line);
  }
}

}  // namespace
}  // namespace drux
