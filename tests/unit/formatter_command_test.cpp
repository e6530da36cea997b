// The formatting of single commands: the gap before "(", the items, the one-line
// form, the comment after "(", trailing-comment moves, the keyword rule for commands
// without a schema, the multi-line writing, and arguments that must stay whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_text.hpp"
#include "formatter/command.hpp"
#include "formatter/items.hpp"
#include "formatter/keyword_rule.hpp"
#include "formatter/formatter.hpp"
#include "parser/parser.hpp"

namespace drux {
namespace {

using testing::format_text;
using Settings = LayoutSettings;

Settings settings_with_width(std::uint64_t width) { return Settings{.line_width = width}; }

/// A registry with the schemas the cases below use.
SchemaRegistry test_registry() {
  SchemaRegistry registry;
  FunctionSchema options;
  options.options = {"A_OPT", "B_OPT"};
  registry.schemas.emplace("mycmd", options);

  FunctionSchema no_break;
  no_break.no_break_first_argument = true;
  registry.schemas.emplace("nb", no_break);

  FunctionSchema moded = no_break;
  FunctionSchema mode;
  mode.positional = PositionalSpec{0, 2};
  moded.modes.insert_or_assign("MODE", mode);
  registry.schemas.emplace("nbmode", moded);

  FunctionSchema custom;
  custom.multi_value_keywords = {"COMMAND", "DEPENDS"};
  custom.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  registry.schemas.emplace("act", custom);
  return registry;
}

struct Case {
  const char* name;
  std::string input;
  std::string expected;
  Settings settings = {};
};

void verify_format(const std::vector<Case>& cases) {
  SchemaRegistry registry = test_registry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_text(c.input, c.settings, registry), c.expected);
    EXPECT_EQ(format_text(c.expected, c.settings, registry), c.expected) << "formatting again changed it";
  }
}

TEST(FormatterCommand, GapBeforeParenthesis) {
  verify_format({
      {"block words get one space", "if(A)\nendif()\n", "if (A)\nendif ()\n"},
      {"the name keeps its letter case", "IF(A)\nENDIF()\n", "IF (A)\nENDIF ()\n"},
      {"whatever stood between", "while  \n (A)\nendwhile\t()\n", "while (A)\nendwhile ()\n"},
      {"function keeps its source gap", "function(f)\nendfunction ()\n", "function(f)\nendfunction ()\n"},
      {"a blank before the parenthesis stays", "set (x y)\n", "set (x y)\n"},
      {"a line break before the parenthesis stays", "foo\n  (a)\n", "foo\n  (a)\n"},
      {"Unicode lower-casing of the name", "BLOC\xE2\x84\xAA(x)\n", "BLOC\xE2\x84\xAA (x)\n"},
  });
}

TEST(FormatterCommand, OneLineForm) {
  verify_format({
      {"exactly the line width stays on one line", "foo(a   b c)\n", "foo(a b c)\n", settings_with_width(10)},
      {"one byte more gives the multi-line form", "foo(a b cd)\n", "foo(\n    a b cd\n)\n", settings_with_width(10)},
      {"the block indentation counts", "if(A)\nfoo(a b c)\nendif()\n", "if (A)\n    foo(a b c)\nendif ()\n",
       settings_with_width(14)},
      {"the block indentation counts, one byte over", "if(A)\nfoo(a b c)\nendif()\n",
       "if (A)\n    foo(\n        a b c\n    )\nendif ()\n", settings_with_width(13)},
      {"nested parentheses joined without spaces inside", "if(NOT ( A OR B ) )\nendif()\n",
       "if (NOT (A OR B))\nendif ()\n"},
      {"a line with fewer spaces than arguments, exactly the line width", "if(NOT ( A OR B ) )\nendif()\n",
       "if (NOT (A OR B))\nendif ()\n", settings_with_width(17)},
      {"a line with fewer spaces than arguments, one byte more", "if(NOT ( A OR B ) )\nendif()\n",
       "if (\n    NOT (A OR B)\n)\nendif ()\n", settings_with_width(16)},
      {"touching tokens stay one argument", "foo(\"a\"b  c[1]  d)\n", "foo(\"a\"b c[1] d)\n"},
      {"no arguments that do not fit: name and parentheses on one line", "foo()\n", "foo()\n",
       settings_with_width(3)},
      {"arguments spread over lines come together", "foo(a\n  b\n  c)\n", "foo(a b c)\n"},
  });
}

TEST(FormatterCommand, Comments) {
  verify_format({
      {"a comment is never on one line", "foo(a # c\n)\n", "foo(\n    a  # c\n)\n"},
      {"only a comment after the parenthesis", "foo( # c\n)\n", "foo(  # c\n)\n"},
      {"a comment after the parenthesis, then arguments", "foo( # c\n a b)\n", "foo(  # c\n    a b\n)\n"},
      {"a comment on its own line is not the comment after the parenthesis", "foo(\n# c\na)\n",
       "foo(\n    # c\n    a\n)\n"},
      {"carriage returns: lines inside end with a line feed alone", "foo(a # c\r\n b)\r\n",
       "foo(\n    a  # c\n    b\n)\r\n"},
      {"a bracket comment followed by a line comment", "foo(a #[[x]] # y\n)\n", "foo(\n    a  #[[x]]  # y\n)\n"},
  });
}

TEST(FormatterCommand, TrailingCommentMoves) {
  verify_format({
      {"after an option on a crowded line: moved before the line", "mycmd(x A_OPT B_OPT # comment here\n y)\n",
       "mycmd(\n    # comment here\n    x A_OPT B_OPT\n    y\n)\n", settings_with_width(30)},
      {"a line that fits with the comment keeps it", "mycmd(x A_OPT B_OPT # comment here\n y)\n",
       "mycmd(\n    x A_OPT B_OPT  # comment here\n    y\n)\n", settings_with_width(33)},
      // Not moved: the layout joins x and A_OPT, and the comment goes above that line.
      // Moved, it would stand between x and A_OPT.
      {"after the first argument of its line: stays", "mycmd(x\n A_OPT # comment here that is long\n y)\n",
       "mycmd(\n    # comment here that is long\n    x A_OPT\n    y\n)\n", settings_with_width(30)},
  });
}

TEST(FormatterCommand, KeywordRule) {
  for (const char* word : {"C99", "X86_64", "ABC", "NAME", "A_B"}) EXPECT_TRUE(is_keyword(word)) << word;
  for (const char* word : {"YES", "OFF", "ON", "TRUE", "FALSE", "Release", "_FOO", "A-B", "AB", "ABc", "9AB"})
    EXPECT_FALSE(is_keyword(word)) << word;

  verify_format({
      {"keyword lists", "my_command(NAME x SOURCES a.c b.c)\n",
       "my_command(\n    NAME x\n    SOURCES a.c b.c\n)\n", settings_with_width(20)},
      {"a keyword with one long value exceeds the width", "foo(NAME a_very_long_value_here)\n",
       "foo(\n    NAME a_very_long_value_here\n)\n", settings_with_width(20)},
      {"values before the first keyword and a keyword without values", "foo(a b KEY OTHER c d)\n",
       "foo(\n    a b\n    KEY\n    OTHER c d\n)\n", settings_with_width(18)},
      {"values after a comment have no header", "foo(KEY a # c\n b c)\n", "foo(\n    KEY a  # c\n    b c\n)\n"},
      {"source lines make a vertical list", "foo(KEY\n a\n b\n c)\n", "foo(\n    KEY\n        a\n        b\n        c\n)\n",
       settings_with_width(12)},
  });
}

TEST(FormatterCommand, NoBreakFirstArgument) {
  verify_format({
      {"first line after the parenthesis, closing on its own line", "nb(aaaa bbbb cccc dddd)\n",
       "nb(aaaa bbbb cccc\n    dddd\n)\n", settings_with_width(20)},
      {"a first comment line is written as without the flag", "nb(\n# c\n x y)\n", "nb(\n    # c\n    x y\n)\n"},
      {"with a comment after the parenthesis as without the flag", "nb( # c\n x y)\n", "nb(  # c\n    x y\n)\n"},
      {"one short line: the closing parenthesis follows", "nb\n(x)\n", "nb\n(x)\n", settings_with_width(5)},
      {"the first-line width of a mode counts from the name", "nbmode(MODE aaaa bbbb cc)\n",
       "nbmode(MODE\n    aaaa\n    bbbb\n    cc\n)\n", settings_with_width(20)},
      {"the first line of a mode that fits", "nbmode(MODE aaa bbb cccccccccccc)\n",
       "nbmode(MODE aaa bbb\n    cccccccccccc\n)\n", settings_with_width(20)},
  });
}

TEST(FormatterCommand, MalformedInput) {
  verify_format({
      {"an unclosed parenthesis is closed", "foo(a b", "foo(a b)"},
      {"an unclosed parenthesis over lines", "foo(a\n  b # c\n", "foo(\n    a b  # c\n)"},
      {"a stray token in the place of the name", "\"q\"(a b)\n", "\"q\"(a b)\n"},
      {"an error token inside", "foo(a ] b)\n", "foo(a ] b)\n"},
      {"a nested parenthesis left open is closed before the command's own", "foo(a (b\n", "foo(a (b))"},
      {"several nested parentheses left open", "foo(a ((b (\n", "foo(a ((b ())))"},
      {"a closed nested parenthesis in an unclosed command", "foo(a (b)", "foo(a (b))"},
      {"the added parentheses come before the comments after the last argument",
       "foo(a (b # c\n# d\n", "foo(\n    a (b)  # c\n    # d\n)"},
      {"an unclosed quote swallows nothing: the command stays as written", "foo(a \"b (\n", "foo(a \"b (\n"},
      {"a cut-off command in a block: its lines start at the block indentation", "if(A)\n  set(a  \n      b [[x\n",
       "if (A)\n    set(a\n    b [[x\n"},
      {"a bracket that is closed is no cut-off", "foo(a [=[x]=]", "foo(a [=[x]=])"},
      {"nor is a bracket comment that is closed", "foo(a #[[x]]", "foo(\n    a  #[[x]]\n)"},
  });
}

TEST(FormatterCommand, ArgumentsStayWhole) {
  verify_format({
      {"an escaped parenthesis does not glue the next argument", "foo(a\\( b)\n", "foo(a\\( b)\n"},
      {"an escaped parenthesis in a packed layout", "foo(a\\( b\\( c)\n", "foo(\n    a\\( b\\(\n    c\n)\n",
       settings_with_width(11)},
      {"a make variable stays in its argument", "act(x COMMAND $(MAKE) -C sub)\n", "act(x COMMAND $(MAKE) -C sub)\n"},
      {"a make variable inside an argument", "foo(a$(B)c $(C)$(D) $())\n", "foo(a$(B)c $(C)$(D) $())\n"},
      {"a make variable in a command line laid out on lines",
       "act(COMMAND $(MAKE) -j4 all install DEPENDS x)\n",
       "act(\n    COMMAND\n        $(MAKE) -j4 all\n        install\n    DEPENDS x\n)\n", settings_with_width(20)},
      {"an escaped dollar is no make variable", "foo(\\$(B))\n", "foo(\\$ (B))\n"},
      {"a parenthesis after a separated dollar", "foo($ (B))\n", "foo($ (B))\n"},
      {"not a make variable name", "foo($(A B) $(A-B))\n", "foo($ (A B) $ (A-B))\n"},
  });
}

TEST(FormatterCommand, Items) {
  SyntaxTree tree = parse_text("foo(a\"b\" (c)\n  # own\n  d # tail\n $(M)x)");
  std::vector<Item> items = command_items(*CommandNode::cast(tree.root().child(0).as_node()));
  ASSERT_EQ(items.size(), 8u);
  for (std::size_t i : {0, 1, 2, 3, 5, 7}) EXPECT_FALSE(items[i].is_comment) << i;
  EXPECT_EQ(items[0].text, "a\"b\"");
  EXPECT_EQ(items[1].text, "(");
  EXPECT_EQ(items[2].text, "c");
  EXPECT_EQ(items[3].text, ")");
  EXPECT_EQ(items[3].index, 3u);
  EXPECT_EQ(items[3].line, 0u);
  const Item& own = items[4];
  EXPECT_TRUE(own.is_comment);
  EXPECT_EQ(own.text, "# own");
  EXPECT_FALSE(own.trailing);
  EXPECT_FALSE(own.first_arg_on_line);
  EXPECT_FALSE(own.after_arg);
  EXPECT_EQ(items[5].text, "d");
  EXPECT_EQ(items[5].line, 2u);
  const Item& tail = items[6];
  EXPECT_TRUE(tail.is_comment);
  EXPECT_TRUE(tail.trailing);
  EXPECT_EQ(tail.first_arg_on_line, 4u);
  EXPECT_EQ(tail.after_arg, "d");
  EXPECT_EQ(items[7].text, "$(M)x");
  EXPECT_EQ(items[7].index, 5u);
  EXPECT_EQ(items[7].line, 3u);
}

}  // namespace
}  // namespace drux
