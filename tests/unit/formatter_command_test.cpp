// The formatting of single commands: the gap before "(", the items, the one-line
// form, the comment after "(", trailing-comment moves, the keyword rule for commands
// without a schema, the multi-line writing, and arguments that must stay whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/command.hpp"
#include "formatter/formatter.hpp"
#include "formatter/items.hpp"
#include "formatter/keyword_rule.hpp"
#include "parser/parser.hpp"
#include "verify_format.hpp"

namespace drux {
namespace {

using testing::settings_with_width;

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

/// Formatter cases with the schemas of `test_registry`.
class FormatterCommand : public testing::FormatTest {
 protected:
  FormatterCommand() { registry = test_registry(); }
};

TEST_F(FormatterCommand, GapBeforeParenthesis) {
  // Block words get one space.
  VERIFY_FORMAT("if (A)\nendif ()\n", "if(A)\nendif()\n");
  // The name keeps its letter case.
  VERIFY_FORMAT("IF (A)\nENDIF ()\n", "IF(A)\nENDIF()\n");
  // Whatever stood between.
  VERIFY_FORMAT("while (A)\nendwhile ()\n", "while  \n (A)\nendwhile\t()\n");
  // `function` keeps its source gap.
  VERIFY_FORMAT("function(f)\nendfunction ()\n", "function(f)\nendfunction ()\n");
  // A blank before the parenthesis stays.
  VERIFY_FORMAT("set (x y)\n", "set (x y)\n");
  // A line break before the parenthesis stays.
  VERIFY_FORMAT("foo\n  (a)\n", "foo\n  (a)\n");
  // Unicode lower-casing of the name.
  VERIFY_FORMAT("BLOC\xE2\x84\xAA (x)\n", "BLOC\xE2\x84\xAA(x)\n");
}

TEST_F(FormatterCommand, OneLineForm) {
  // Exactly the line width stays on one line.
  VERIFY_FORMAT("foo(a b c)\n", "foo(a   b c)\n", settings_with_width(10));
  // One byte more gives the multi-line form.
  VERIFY_FORMAT("foo(\n    a b cd\n)\n", "foo(a b cd)\n", settings_with_width(10));
  // The block indentation counts.
  VERIFY_FORMAT("if (A)\n    foo(a b c)\nendif ()\n", "if(A)\nfoo(a b c)\nendif()\n", settings_with_width(14));
  // The block indentation counts, one byte over.
  VERIFY_FORMAT("if (A)\n    foo(\n        a b c\n    )\nendif ()\n", "if(A)\nfoo(a b c)\nendif()\n",
                settings_with_width(13));
  // Nested parentheses joined without spaces inside.
  VERIFY_FORMAT("if (NOT (A OR B))\nendif ()\n", "if(NOT ( A OR B ) )\nendif()\n");
  // A line with fewer spaces than arguments, exactly the line width; one byte more.
  VERIFY_FORMAT("if (NOT (A OR B))\nendif ()\n", "if(NOT ( A OR B ) )\nendif()\n", settings_with_width(17));
  VERIFY_FORMAT("if (\n    NOT (A OR B)\n)\nendif ()\n", "if(NOT ( A OR B ) )\nendif()\n", settings_with_width(16));
  // Touching tokens stay one argument.
  VERIFY_FORMAT("foo(\"a\"b c[1] d)\n", "foo(\"a\"b  c[1]  d)\n");
  // No arguments that do not fit: name and parentheses on one line.
  VERIFY_FORMAT("foo()\n", "foo()\n", settings_with_width(3));
  // Arguments spread over lines come together.
  VERIFY_FORMAT("foo(a b c)\n", "foo(a\n  b\n  c)\n");
}

TEST_F(FormatterCommand, Comments) {
  // A comment is never on one line.
  VERIFY_FORMAT("foo(\n    a  # c\n)\n", "foo(a # c\n)\n");
  // Only a comment after the parenthesis.
  VERIFY_FORMAT("foo(  # c\n)\n", "foo( # c\n)\n");
  // A comment after the parenthesis, then arguments.
  VERIFY_FORMAT("foo(  # c\n    a b\n)\n", "foo( # c\n a b)\n");
  // A comment on its own line is not the comment after the parenthesis.
  VERIFY_FORMAT("foo(\n    # c\n    a\n)\n", "foo(\n# c\na)\n");
  // A bracket comment followed by a line comment.
  VERIFY_FORMAT("foo(\n    a  #[[x]]  # y\n)\n", "foo(a #[[x]] # y\n)\n");
}

TEST_F(FormatterCommand, TrailingCommentMoves) {
  // After an option on a crowded line: moved before the line.
  VERIFY_FORMAT("mycmd(\n    # comment here\n    x A_OPT B_OPT\n    y\n)\n",
                "mycmd(x A_OPT B_OPT # comment here\n y)\n", settings_with_width(30));
  // A line that fits with the comment keeps it.
  VERIFY_FORMAT("mycmd(\n    x A_OPT B_OPT  # comment here\n    y\n)\n", "mycmd(x A_OPT B_OPT # comment here\n y)\n",
                settings_with_width(33));
  // After the first argument of its line: stays. Not moved: the layout joins x and
  // A_OPT, and the comment goes above that line. Moved, it would stand between x and A_OPT.
  VERIFY_FORMAT("mycmd(\n    # comment here that is long\n    x A_OPT\n    y\n)\n",
                "mycmd(x\n A_OPT # comment here that is long\n y)\n", settings_with_width(30));
}

TEST_F(FormatterCommand, KeywordRule) {
  for (const char* word : {"C99", "X86_64", "ABC", "NAME", "A_B"}) EXPECT_TRUE(is_keyword(word)) << word;
  for (const char* word : {"YES", "OFF", "ON", "TRUE", "FALSE", "Release", "_FOO", "A-B", "AB", "ABc", "9AB"})
    EXPECT_FALSE(is_keyword(word)) << word;

  // Keyword lists.
  VERIFY_FORMAT("my_command(\n    NAME x\n    SOURCES a.c b.c\n)\n", "my_command(NAME x SOURCES a.c b.c)\n",
                settings_with_width(20));
  // A keyword with one long value exceeds the width.
  VERIFY_FORMAT("foo(\n    NAME a_very_long_value_here\n)\n", "foo(NAME a_very_long_value_here)\n",
                settings_with_width(20));
  // Values before the first keyword and a keyword without values.
  VERIFY_FORMAT("foo(\n    a b\n    KEY\n    OTHER c d\n)\n", "foo(a b KEY OTHER c d)\n", settings_with_width(18));
  // Values after a comment have no header.
  VERIFY_FORMAT("foo(\n    KEY a  # c\n    b c\n)\n", "foo(KEY a # c\n b c)\n");
  // Source lines make a vertical list.
  VERIFY_FORMAT("foo(\n    KEY\n        a\n        b\n        c\n)\n", "foo(KEY\n a\n b\n c)\n",
                settings_with_width(12));
}

TEST_F(FormatterCommand, NoBreakFirstArgument) {
  // First line after the parenthesis, closing on its own line.
  VERIFY_FORMAT("nb(aaaa bbbb cccc\n    dddd\n)\n", "nb(aaaa bbbb cccc dddd)\n", settings_with_width(20));
  // A first comment line is written as without the flag.
  VERIFY_FORMAT("nb(\n    # c\n    x y\n)\n", "nb(\n# c\n x y)\n");
  // With a comment after the parenthesis as without the flag.
  VERIFY_FORMAT("nb(  # c\n    x y\n)\n", "nb( # c\n x y)\n");
  // One short line: the closing parenthesis follows.
  VERIFY_FORMAT("nb\n(x)\n", "nb\n(x)\n", settings_with_width(5));
  // The first-line width of a mode counts from the name.
  VERIFY_FORMAT("nbmode(MODE\n    aaaa\n    bbbb\n    cc\n)\n", "nbmode(MODE aaaa bbbb cc)\n", settings_with_width(20));
  // The first line of a mode that fits.
  VERIFY_FORMAT("nbmode(MODE aaa bbb\n    cccccccccccc\n)\n", "nbmode(MODE aaa bbb cccccccccccc)\n",
                settings_with_width(20));
}

TEST_F(FormatterCommand, MalformedInput) {
  // A stray token in the place of the name.
  VERIFY_FORMAT("\"q\"(a b)\n", "\"q\"(a b)\n");
  // An error token inside.
  VERIFY_FORMAT("foo(a ] b)\n", "foo(a ] b)\n");
  // A closed bracket argument and a closed bracket comment.
  VERIFY_FORMAT("foo(a [=[x]=])\n", "foo(a [=[x]=])\n");
  VERIFY_FORMAT("foo(\n    a  #[[x]]\n)\n", "foo(a #[[x]])\n");
}

TEST_F(FormatterCommand, ArgumentsStayWhole) {
  // An escaped parenthesis does not glue the next argument.
  VERIFY_FORMAT("foo(a\\( b)\n", "foo(a\\( b)\n");
  // An escaped parenthesis in a packed layout.
  VERIFY_FORMAT("foo(\n    a\\( b\\(\n    c\n)\n", "foo(a\\( b\\( c)\n", settings_with_width(11));
  // A make variable stays in its argument.
  VERIFY_FORMAT("act(x COMMAND $(MAKE) -C sub)\n", "act(x COMMAND $(MAKE) -C sub)\n");
  // A make variable inside an argument.
  VERIFY_FORMAT("foo(a$(B)c $(C)$(D) $())\n", "foo(a$(B)c $(C)$(D) $())\n");
  // A make variable in a command line laid out on lines.
  VERIFY_FORMAT("act(\n    COMMAND\n        $(MAKE) -j4 all\n        install\n    DEPENDS x\n)\n",
                "act(COMMAND $(MAKE) -j4 all install DEPENDS x)\n", settings_with_width(20));
  // An escaped dollar is no make variable.
  VERIFY_FORMAT("foo(\\$ (B))\n", "foo(\\$(B))\n");
  // A parenthesis after a separated dollar.
  VERIFY_FORMAT("foo($ (B))\n", "foo($ (B))\n");
  // Not a make variable name.
  VERIFY_FORMAT("foo($ (A B) $ (A-B))\n", "foo($(A B) $(A-B))\n");
}

TEST_F(FormatterCommand, Items) {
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
