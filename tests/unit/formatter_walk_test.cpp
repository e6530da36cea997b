// The walk over a whole file: block indentation and the token rule for the whitespace
// and comments between commands.

#include <gtest/gtest.h>

#include <string>

#include "format_text.hpp"
#include "formatter/formatter.hpp"

namespace drux {
namespace {

using testing::format_text;
using Settings = LayoutSettings;

struct Case {
  const char* name;
  std::string input;
  std::string expected;
  Settings settings = {};
};

TEST(FormatterWalk, BlocksAndWhitespace) {
  const Case cases[] = {
      {"body indented whatever its indentation", "if(A)\n      foo()\nendif()\n", "if (A)\n  foo()\nendif ()\n",
       {.indent_width = 2}},
      {"block words in any letter case", "IF(A)\nfoo()\nElseIf(B)\nfoo()\nELSE()\nfoo()\nEndIf()\n",
       "IF (A)\n    foo()\nElseIf (B)\n    foo()\nELSE ()\n    foo()\nEndIf ()\n"},
      {"nested blocks of every kind",
       "function(f)\nforeach(x IN LISTS y)\nwhile(1)\nblock()\nmacro(m)\nbar()\nendmacro()\nendblock()\n"
       "endwhile()\nendforeach()\nendfunction()\n",
       "function(f)\n    foreach (x IN LISTS y)\n        while (1)\n            block ()\n                macro(m)\n"
       "                    bar()\n                endmacro()\n            endblock ()\n        endwhile ()\n"
       "    endforeach ()\nendfunction()\n"},
      {"a closer without opener leaves the depth at 0", "endif()\n  foo()\n", "endif ()\nfoo()\n"},
      {"comments inside a block, also just before the closer", "if(A)\n# c\n  # d\nendif()\n",
       "if (A)\n    # c\n    # d\nendif ()\n"},
      {"blanks before a comment after a command stay", "foo()   # c\n", "foo()   # c\n"},
      {"blanks at line ends go, blank lines stay", "foo()  \n\n  \n\t\nbar()\n", "foo()\n\n\n\nbar()\n"},
      {"no line feed added at the end", "foo()", "foo()"},
      {"blanks after the last command stay", "foo()  ", "foo()  "},
      {"blanks at the start of the file stay", "   foo()\n  bar()\n", "   foo()\nbar()\n"},
      {"carriage return and line feed both stay", "if(A)\r\n  foo()\r\nendif()\r\n",
       "if (A)\r\n    foo()\r\nendif ()\r\n"},
      {"a carriage return alone sets no line start", "if(A)\nfoo()\r  bar()\nendif()",
       "if (A)\n    foo()\rbar()\nendif ()"},
      {"tabs: one per level whatever the width", "if(A)\nif(B)\nfoo()\nendif()\nendif()\n",
       "if (A)\n\tif (B)\n\t\tfoo()\n\tendif ()\nendif ()\n", {.indent_style = IndentStyle::tab, .indent_width = 7}},
      {"indent width 0: no indentation", "if(A)\n  foo()\nendif()\n", "if (A)\nfoo()\nendif ()\n", {.indent_width = 0}},
      {"a stray parenthesis is written like a comment", "if(A)\n  )\nendif()\n", "if (A)\n    )\nendif ()\n"},
      {"a name without parenthesis is written as it stands", "if(A)\nfoo # c\n\n  bar()\nendif()\n",
       "if (A)\n    foo # c\n\n    bar()\nendif ()\n"},
      {"empty file", "", ""},
      {"only whitespace and comments", "  \n# a\n   #[[b\n  c]]  \n", "\n# a\n#[[b\n  c]]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_text(c.input, c.settings), c.expected);
    EXPECT_EQ(format_text(c.expected, c.settings), c.expected);
  }
}

}  // namespace
}  // namespace drux
