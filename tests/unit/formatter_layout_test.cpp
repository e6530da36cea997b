// Joining words onto a line, placing comments among layout lines, the indentation of
// layout lines and the trimming of comment texts.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "format_text.hpp"
#include "formatter/formatter.hpp"
#include "formatter/layout.hpp"

namespace drux {
namespace {

// Each case appends one word to a copy of the line and checks the result, then checks that
// space_needed reports the gap that append_value inserted, as the expected length minus both input
// lengths; for example "NOT" and "(" give 5 - 3 - 1 = 1, while "(" and ")" give 2 - 1 - 1 = 0.
TEST(FormatterAppendValue, JoinsBySpaceExceptAroundNestedParentheses) {
  struct Case {
    std::string line;
    std::string value;
    std::string expected;
  };
  // The last row's line is "a", two backslashes, a blank and "(": the parenthesis follows a blank
  // rather than a backslash, so it counts as an open one and "b" joins it without a space.
  const Case cases[] = {
      {"", "a", "a"},
      {"", ")", ")"},
      {"a", "b", "a b"},
      {"NOT", "(", "NOT ("},
      {"NOT (", "A", "NOT (A"},
      {"(", "(", "(("},
      {"NOT ((", "A", "NOT ((A"},
      {"NOT (A", ")", "NOT (A)"},
      {"(", ")", "()"},
      {"x", ")", "x)"},
      {"$(MAKE)", "-j", "$(MAKE) -j"},
      // An argument ending in an escaped parenthesis is not a nested "(": the next
      // argument must stay a separate argument.
      {"a\\(", "b", "a\\( b"},
      {"a\\(", "(", "a\\( ("},
      {"x a\\(", "b", "x a\\( b"},
      {"a\\\\ (", "b", "a\\\\ (b"},
  };
  for (const Case& c : cases) {
    // One set of assertions serves every row, so the trace names the inputs of the row that
    // failed.
    SCOPED_TRACE("line '" + c.line + "' value '" + c.value + "'");
    std::string line = c.line;
    append_value(line, c.value);
    EXPECT_EQ(line, c.expected);
    // The subtraction is unsigned, and every expected text is at least as long as its two inputs
    // together, so it cannot wrap.
    EXPECT_EQ(space_needed(c.line, c.value), c.expected.size() - c.line.size() - c.value.size());
  }
}

// Word by word, "NOT" and "(" get a space between them, but "A" right after "(" and ")" right
// after "B" get none; join_words follows the same rule over a span, so "IF", "(", "(", "X", ")",
// ")" builds "IF (", then "((", then "((X" and then "((X))".
TEST(FormatterAppendValue, JoinsAConditionWithoutSpacesInsideParentheses) {
  std::string line;
  for (const char* value : {"NOT", "(", "A", "AND", "B", ")"}) append_value(line, value);
  EXPECT_EQ(line, "NOT (A AND B)");
  const std::string_view words[] = {"IF", "(", "(", "X", ")", ")"};
  EXPECT_EQ(join_words(words), "IF ((X))");
}

TEST(FormatterPushComment, PlacesTrailingAndOwnLineComments) {
  struct Case {
    const char* name;
    LayoutLines lines;
    bool trailing;
    LayoutLines expected;
  };
  // With width 10, "abcde  # x" is 5 + 2 + 3 = 10 bytes and still trails its line, while "abcdef
  // # x" is 11 bytes, so the comment moves above that line and takes its indent of 2.
  const std::uint64_t width = 10;
  const Case cases[] = {
      {"trailing comment fits after the last line", {{"abc", 1, false}}, true, {{"abc  # x", 1, true}}},
      {"trailing comment fits exactly", {{"abcde", 0, false}}, true, {{"abcde  # x", 0, true}}},
      {"one byte too long: above the last line, with its indent",
       {{"first", 0, false}, {"abcdef", 2, false}},
       true,
       {{"first", 0, false}, {"# x", 2, true}, {"abcdef", 2, false}}},
      {"last line is a comment: a line of its own with the given indent",
       {{"# y", 2, true}},
       true,
       {{"# y", 2, true}, {"# x", 1, true}}},
      {"no lines yet", {}, true, {{"# x", 1, true}}},
      {"not trailing", {{"abc", 0, false}}, false, {{"abc", 0, false}, {"# x", 1, true}}},
      {"an empty last line counts as not starting with #", {{"", 0, false}}, true, {{"  # x", 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // push_comment changes the vector in place, so each row works on its own copy; the indent of 1
    // applies only where the comment becomes a line of its own without taking a neighbour's
    // indent.
    LayoutLines lines = c.lines;
    push_comment(lines, 1, "# x", c.trailing, width);
    EXPECT_EQ(lines, c.expected);
  }
}

// Only the end of the text is trimmed: ASCII blanks, tab, carriage return and vertical tab go, and
// so do the multi-byte UTF-8 spaces listed, but the zero-width space stays, and a text ending in
// "]]" keeps the line feed inside it.
TEST(FormatterTrim, RemovesTrailingUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"# a \t\r", "# a"},
      {"# a\xC2\xA0", "# a"},                  // U+00A0
      {"# a\xE3\x80\x80 ", "# a"},             // U+3000
      {"# a\xE2\x80\xAF\x0B", "# a"},          // U+202F, vertical tab
      {"# a\xE2\x80\x8B", "# a\xE2\x80\x8B"},  // U+200B is not white space
      {"#", "#"},
      {"#[[x\n]]", "#[[x\n]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_trailing_white_space(c.text), c.expected);
  }
}

// With spaces, each unit is indent_width columns: block depth 2 gives 2 * 4 = 8, arguments sit one
// unit deeper at 12, and layout level L adds L more units, so levels 0, 1 and 3 give 12, 16 and
// 24.
TEST(FormatterIndentation, UnitsAndLayoutLevels) {
  Formatter spaces;
  spaces.settings.indent_width = 4;
  spaces.block_depth = 2;
  EXPECT_EQ(spaces.block_indentation_size(), 8u);
  EXPECT_EQ(spaces.argument_indentation_size(), 12u);
  spaces.push_block_indentation();
  EXPECT_EQ(spaces.output, std::string(8, ' '));
  for (auto [level, expected] : {std::pair{0, 12}, {1, 16}, {3, 24}}) {
    SCOPED_TRACE(level);
    // push_layout_indent appends to output, so clearing it first lets each level be checked on its
    // own.
    spaces.output.clear();
    spaces.push_layout_indent(level);
    EXPECT_EQ(spaces.output, std::string(expected, ' '));
  }

  // With tabs, one tab stands for a unit whatever indent_width says: depth 1 gives size 1, and
  // layout level 2 gives 1 + 1 + 2 = 4 tabs.
  Formatter tabs;
  tabs.settings.indent_style = IndentStyle::tab;
  tabs.settings.indent_width = 7;
  tabs.block_depth = 1;
  EXPECT_EQ(tabs.block_indentation_size(), 1u);
  tabs.push_layout_indent(2);
  EXPECT_EQ(tabs.output, "\t\t\t\t");

  // A width of 0 makes every indentation empty, whatever the depth or level.
  Formatter none;
  none.settings.indent_width = 0;
  none.block_depth = 3;
  none.push_block_indentation();
  none.push_layout_indent(5);
  EXPECT_EQ(none.output, "");
}

TEST(FormatterIndentation, OnlyTheLinesThatNeedIndentationBuildIt) {
  // Built eagerly, an indentation of 100'000'000'000 spaces could not be allocated; these
  // top-level lines need none, so the output comes back unchanged.
  LayoutSettings vast{.indent_width = 100'000'000'000};
  EXPECT_EQ(testing::format_text("set(A B)\n# c\nfoo(x) # d\n", vast), "set(A B)\n# c\nfoo(x) # d\n");

  // More than any text can hold: the line that needs it fails like an allocation.
  LayoutSettings beyond{.indent_width = std::numeric_limits<std::uint64_t>::max() / 2};
  EXPECT_EQ(testing::format_text("set(A B)\n", beyond), "set(A B)\n");
  // The set command inside the if block needs an indentation larger than std::string can hold, so
  // the call is expected to throw std::length_error, as an oversized std::string does.
  EXPECT_THROW(testing::format_text("if(A)\nset(B)\nendif()\n", beyond), std::length_error);
}

TEST(FormatterIndentation, BlockMidWords) {
  // The match ignores case and accepts only "else" and "elseif"; near misses and the empty word
  // are rejected.
  for (const char* word : {"else", "ELSE", "ElseIf", "elseif"}) EXPECT_TRUE(is_block_mid(word)) << word;
  for (const char* word : {"els", "elsif", "else_if", "elseiff", "if", ""}) EXPECT_FALSE(is_block_mid(word)) << word;
}

}  // namespace
}  // namespace drux
