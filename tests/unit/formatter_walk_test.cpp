// The walk over a whole file: block indentation and the token rule for the whitespace
// and comments between commands; and the passes of `format_tree`.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formatter/formatter.hpp"
#include "formatter/line_ends.hpp"
#include "parser/parser.hpp"
#include "verify_format.hpp"

namespace drux {
namespace {

using FormatterWalk = testing::FormatTest;

TEST_F(FormatterWalk, BlocksAndWhitespace) {
  // Body indented whatever its indentation.
  VERIFY_FORMAT("if (A)\n  foo()\nendif ()\n", "if(A)\n      foo()\nendif()\n", {.indent_width = 2});
  // Block words in any letter case.
  VERIFY_FORMAT("IF (A)\n    foo()\nElseIf (B)\n    foo()\nELSE ()\n    foo()\nEndIf ()\n",
                "IF(A)\nfoo()\nElseIf(B)\nfoo()\nELSE()\nfoo()\nEndIf()\n");
  // Nested blocks of every kind.
  VERIFY_FORMAT(
      "function(f)\n    foreach (x IN LISTS y)\n        while (1)\n            block ()\n                macro(m)\n"
      "                    bar()\n                endmacro()\n            endblock ()\n        endwhile ()\n"
      "    endforeach ()\nendfunction()\n",
      "function(f)\nforeach(x IN LISTS y)\nwhile(1)\nblock()\nmacro(m)\nbar()\nendmacro()\nendblock()\n"
      "endwhile()\nendforeach()\nendfunction()\n");
  // A closer without opener leaves the depth at 0.
  VERIFY_FORMAT("endif ()\nfoo()\n", "endif()\n  foo()\n");
  // Comments inside a block, also just before the closer.
  VERIFY_FORMAT("if (A)\n    # c\n    # d\nendif ()\n", "if(A)\n# c\n  # d\nendif()\n");
  // Blanks before a comment after a command stay.
  VERIFY_FORMAT("foo()   # c\n", "foo()   # c\n");
  // Blanks at line ends go, blank lines stay.
  VERIFY_FORMAT("foo()\n\n\n\nbar()\n", "foo()  \n\n  \n\t\nbar()\n");
  // No line feed added at the end.
  VERIFY_FORMAT("foo()", "foo()");
  // Blanks after the last command stay.
  VERIFY_FORMAT("foo()  ", "foo()  ");
  // Blanks at the start of the file stay.
  VERIFY_FORMAT("   foo()\nbar()\n", "   foo()\n  bar()\n");
  // Carriage return and line feed both stay.
  VERIFY_FORMAT("if (A)\r\n    foo()\r\nendif ()\r\n", "if(A)\r\n  foo()\r\nendif()\r\n");
  // A carriage return alone sets no line start.
  VERIFY_FORMAT("if (A)\n    foo()\rbar()\nendif ()", "if(A)\nfoo()\r  bar()\nendif()");
  // Tabs: one per level whatever the width.
  VERIFY_FORMAT("if (A)\n\tif (B)\n\t\tfoo()\n\tendif ()\nendif ()\n", "if(A)\nif(B)\nfoo()\nendif()\nendif()\n",
                {.indent_style = IndentStyle::tab, .indent_width = 7});
  // Indent width 0: no indentation.
  VERIFY_FORMAT("if (A)\nfoo()\nendif ()\n", "if(A)\n  foo()\nendif()\n", {.indent_width = 0});
  // A stray parenthesis is written like a comment.
  VERIFY_FORMAT("if (A)\n    )\nendif ()\n", "if(A)\n  )\nendif()\n");
  // A name without parenthesis is written as it stands.
  VERIFY_FORMAT("if (A)\n    foo # c\n\n    bar()\nendif ()\n", "if(A)\nfoo # c\n\n  bar()\nendif()\n");
  // Empty file.
  VERIFY_FORMAT("", "");
  // Only whitespace and comments.
  VERIFY_FORMAT("\n# a\n#[[b\n  c]]\n", "  \n# a\n   #[[b\n  c]]  \n");
}

/// A command without a schema whose `count` trailing comments are too long for their
/// lines: each pass moves one more of them above the values, so the text settles
/// only after about `count` passes.
std::string comments_moving_one_per_pass(int count) {
  std::string text = "foo(a\n";
  for (int i = 0; i < count; ++i) text += "  v" + std::to_string(i) + " # " + std::string(90, 'x') + "\n";
  return text + "  k)\n";
}

TEST(FormatterPasses, StopAtTheLimitWithTheLastPassText) {
  std::string text = comments_moving_one_per_pass(10);
  const SchemaRegistry registry;
  const LayoutSettings settings;

  std::string passes = text;
  for (int pass = 1; pass <= kMaxFormatPasses; ++pass) {
    SyntaxTree tree = parse_text(passes);
    passes = Formatter(registry, settings).format(tree.root());
    ASSERT_NE(passes, tree.text()) << "pass " << pass << " kept its input";
  }
  SyntaxTree tree = parse_text(text);
  bool settled = true;
  EXPECT_EQ(format_tree(tree.root(), registry, settings, &settled), passes);
  EXPECT_FALSE(settled);
}

TEST(FormatterPasses, ReportASettledResult) {
  const SchemaRegistry registry;
  const LayoutSettings settings;
  const std::string cases[] = {
      "foo(a b)\n",                     // already formatted: one pass
      "foo(a\n  b)\n",                  // the first pass's shortcut
      comments_moving_one_per_pass(3),  // several passes
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    SyntaxTree tree = parse_text(text);
    bool settled = false;
    std::string output = format_tree(tree.root(), registry, settings, &settled);
    EXPECT_TRUE(settled);
    EXPECT_EQ(testing::format_text(output, settings, registry), output);
  }
}

TEST(FormatterPasses, KeepCarriageReturnAndLineFeedInEveryPass) {
  // Formatted by the first pass's shortcut, and by several passes over the whole text.
  const SchemaRegistry registry;
  const LayoutSettings settings;
  for (const std::string& lf : {std::string("foo(a\n  b # c\n)\n"), comments_moving_one_per_pass(3)}) {
    SCOPED_TRACE(lf);
    SyntaxTree lf_tree = parse_text(lf);
    std::string expected = testing::with_crlf(format_tree(lf_tree.root(), registry, settings));
    ASSERT_NE(expected, testing::with_crlf(lf)) << "the case changes nothing";
    bool settled = false;
    EXPECT_EQ(format_file(FileText(testing::with_crlf(lf)), registry, settings, &settled), expected);
    EXPECT_TRUE(settled);
  }
}

TEST(FormatterPasses, LeaveATextWithAnUnclosedCommandAsItStands) {
  const SchemaRegistry registry;
  const LayoutSettings settings;
  for (const char* text : {"if(A)\nfoo(a\nendif()\n", "foo(a (b", "foo(a  \"b\n)", "foo(a\r\n  b\r\n"}) {
    SCOPED_TRACE(text);
    SyntaxTree tree = parse_text(text);
    bool settled = false;
    EXPECT_EQ(format_tree(tree.root(), registry, settings, &settled), text);
    EXPECT_TRUE(settled);
  }
}

}  // namespace
}  // namespace drux
