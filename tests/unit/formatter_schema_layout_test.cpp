// The layout of a command's arguments by its schema: modes, positional limits, the
// main loop's parts and its three flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/schema_layout.hpp"
#include "layout_items.hpp"

namespace drux {
namespace {

using testing::arg;
using testing::comment;
using testing::line;

// Builds a PositionalSpec with 0 as its first field and the given maximum as its second; the tests
// only use it to cap the number of positional words.
PositionalSpec max_positional(std::uint64_t max) { return PositionalSpec{0, max}; }

// Both widths default to 100, so most rows test only the structure; rows that give the fourth and
// fifth values test where lines break.
struct Case {
  const char* name;
  std::vector<Item> items;
  LayoutLines expected;
  std::uint64_t width = 100;
  std::uint64_t first_line_width = 100;
};

// The threshold defaults to 3, and the last argument to layout_schema_args is always 0 here.
void check(const FunctionSchema& schema, const std::vector<Case>& cases, std::int64_t threshold = 3) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(layout_schema_args(threshold, k.items, schema, k.width, k.first_line_width, 0), k.expected);
  }
}

// The first word picks a mode schema. "TWO aaa bbb" is 11 bytes, so it fits a first-line width of
// 11; at 10 every word gets its own line. ONE's single word stays on the first line even past
// width 5. A trailing comment moves to the end of the first line and counts toward its width: "TWO
// a b  # c" is 12 bytes, more than 11, so only "TWO  # c" stays.
TEST(FormatterSchemaLayout, Modes) {
  FunctionSchema two;
  two.positional = max_positional(2);
  FunctionSchema one;
  one.positional = max_positional(1);
  FunctionSchema schema;
  schema.modes.insert_or_assign("TWO", two);
  schema.modes.insert_or_assign("ONE", one);
  schema.modes.insert_or_assign("FREE", FunctionSchema{});
  // clang-format off
  check(schema, {
      {"a first comment prevents the mode", {comment("# c", false), arg("FREE"), arg("x")},
       {line("# c", 0, true), line("FREE x")}},
      {"a mode without a limit: the rest goes to the recursive call", {arg("FREE"), arg("x")},
       {line("FREE"), line("x")}},
      {"two positional words fit the first-line width", {arg("TWO"), arg("aaa"), arg("bbb"), arg("rest")},
       {line("TWO aaa bbb"), line("rest")}, 100, 11},
      {"one byte over the first-line width: one line per word", {arg("TWO"), arg("aaa"), arg("bbb"), arg("rest")},
       {line("TWO"), line("aaa"), line("bbb"), line("rest")}, 100, 10},
      {"a single positional word stays on the first line", {arg("ONE"), arg("averylongword")},
       {line("ONE averylongword")}, 100, 5},
      {"a trailing comment after the mode word ends the first line",
       {arg("TWO"), comment("# c", true), arg("a"), arg("b")},
       {line("TWO a b  # c", 0, true)}},
      {"a trailing comment after the positional words",
       {arg("TWO"), arg("a"), arg("b"), comment("# c", true), arg("d")},
       {line("TWO a b  # c", 0, true), line("d")}},
      {"the mode comment counts toward the first-line width", {arg("TWO"), arg("a"), arg("b"), comment("# c", true)},
       {line("TWO  # c", 0, true), line("a"), line("b")}, 100, 11},
      {"a comment after one word ends the collection", {arg("TWO"), arg("a"), comment("# c", true), arg("b")},
       {line("TWO a  # c", 0, true), line("b")}, 100, 1},
      {"only the mode word", {arg("ONE")}, {line("ONE")}},
  });
  // clang-format on
}

TEST(FormatterSchemaLayout, ModeOffsetLowersTheVerticalThreshold) {
  FunctionSchema mode;
  mode.positional = max_positional(1);
  FunctionSchema schema;
  schema.modes.insert_or_assign("M", mode);
  // One positional word is consumed, so the remaining words need only 2 source lines.
  check(schema, {{"offset 1", {arg("M"), arg("p"), arg("a", 1), arg("b", 2)}, {line("M p"), line("a"), line("b")}}});
  check(schema,
        {{"offset 1, shared line", {arg("M"), arg("p"), arg("a", 1), arg("b", 1)}, {line("M p"), line("a b")}}});
}

// Without a limit, every leading plain word and the option stay on one line. With a limit of 1,
// "A1" stands alone, and the remaining run joins the option on the next line.
TEST(FormatterSchemaLayout, PositionalLimits) {
  FunctionSchema unlimited;
  unlimited.options = {"OPT"};
  FunctionSchema one = unlimited;
  one.positional = max_positional(1);
  check(unlimited, {{"all leading plain words", {arg("a"), arg("b"), arg("c"), arg("OPT")}, {line("a b c OPT")}}});
  check(one, {{"only the first; the run before the option joins it",
               {arg("A1"), arg("A2"), arg("A3"), arg("OPT")},
               {line("A1"), line("A2 A3 OPT")}}});
}

// Even with its limit of 1, the set schema keeps "VAR VALUE" together before CACHE. A third word
// breaks this: "VAR" stands alone, and "A B" gets its own line. A trailing comment is not counted
// as a word, but it ends the first line.
TEST(FormatterSchemaLayout, CacheKeepsTwoPositionalWords) {
  FunctionSchema cache;
  cache.options = {"FORCE"};
  FunctionSchema set;
  set.positional = max_positional(1);
  set.subparsers.insert_or_assign("CACHE", cache);
  // clang-format off
  check(set, {
      {"variable and value", {arg("VAR"), arg("VALUE"), arg("CACHE"), arg("STRING"), arg("doc")},
       {line("VAR VALUE"), line("CACHE STRING doc")}},
      {"three words before CACHE", {arg("VAR"), arg("A"), arg("B"), arg("CACHE"), arg("STRING"), arg("doc")},
       {line("VAR"), line("A B"), line("CACHE STRING doc")}},
      {"a comment between does not count",
       {arg("VAR"), comment("# c", true), arg("VALUE"), arg("CACHE"), arg("STRING")},
       {line("VAR  # c", 0, true), line("VALUE"), line("CACHE STRING")}},
  });
  // clang-format on
}

// "a O1" is 4 bytes, so it fits width 4, and "O2" wraps. An option after a keyword's values starts
// its own line. "DEST (" is 6 bytes, over width 3, yet it stays together, with a space before the
// parenthesis.
TEST(FormatterSchemaLayout, OptionsAndOneValueKeywords) {
  FunctionSchema schema;
  schema.options = {"O1", "O2"};
  schema.one_value_keywords = {"DEST"};
  schema.multi_value_keywords = {"FILES"};
  // clang-format off
  check(schema, {
      {"options join the positional line", {arg("a"), arg("O1"), arg("O2")}, {line("a O1 O2")}},
      {"an option that does not fit", {arg("a"), arg("O1"), arg("O2")}, {line("a O1"), line("O2")}, 4},
      {"an option after a one-value keyword", {arg("DEST"), arg("x"), arg("O1")}, {line("DEST x"), line("O1")}},
      {"an option after a run that follows a keyword", {arg("DEST"), arg("x"), arg("w1"), arg("O1")},
       {line("DEST x"), line("w1"), line("O1")}},
      {"an option after a value list", {arg("FILES"), arg("f"), arg("O1")}, {line("FILES f"), line("O1")}},
      {"a one-value keyword takes its value without a width test", {arg("DEST"), arg("(")},
       {line("DEST (")}, 3},
      {"a one-value keyword as the last item", {arg("DEST")}, {line("DEST")}},
      {"a one-value keyword followed by a trailing comment", {arg("DEST"), comment("# c", true)},
       {line("DEST  # c", 0, true)}},
      {"a one-value keyword followed by a comment line", {arg("DEST"), comment("# c", false), arg("x")},
       {line("DEST"), line("# c", 0, true), line("x")}},
  });
  // clang-format on
}

// "aaaa bbbb" fills width 10, and "cccc" wraps. The final list's values move to level 0, but a
// later keyword keeps both lists at level 1, and a command_argv list always stays at level 1.
// NAMES opens a list but does not end the FILES list, so "FILES a NAMES b" stays on one line. DIRS
// is a path keyword, so its values go one per line.
TEST(FormatterSchemaLayout, ValueLists) {
  FunctionSchema schema;
  schema.multi_value_keywords = {"FILES", "DIRS", "COMMAND"};
  schema.simple_keywords = {"NAMES"};
  schema.path_keywords = {"DIRS"};
  schema.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  // clang-format off
  check(schema, {
      {"the last list moves one level left", {arg("FILES"), arg("aaaa"), arg("bbbb"), arg("cccc")},
       {line("FILES"), line("aaaa bbbb"), line("cccc")}, 10},
      {"a list followed by a keyword keeps its levels; later lists then keep theirs",
       {arg("FILES"), arg("aaaa"), arg("bbbb"), arg("cccc"), arg("DIRS"), arg("x"), arg("y")},
       {line("FILES"), line("aaaa bbbb", 1), line("cccc", 1), line("DIRS"), line("x", 1), line("y", 1)}, 10},
      {"a command_argv list never moves left", {arg("COMMAND"), arg("aaaa"), arg("bbbb"), arg("cccc")},
       {line("COMMAND"), line("aaaa bbbb", 1), line("cccc", 1)}, 10},
      {"simple keywords open a list but do not end one", {arg("FILES"), arg("a"), arg("NAMES"), arg("b")},
       {line("FILES a NAMES b")}},
      {"a simple keyword's list ends at a keyword", {arg("NAMES"), arg("a"), arg("FILES"), arg("b")},
       {line("NAMES a"), line("FILES b")}},
      {"path keyword", {arg("DIRS"), arg("a"), arg("b")}, {line("DIRS"), line("a"), line("b")}},
  });
  // clang-format on
}

// A section is a subparser keyword with its items. It joins into one line only when it fits and
// has no comment. If a part follows it, the section's items go one level deeper. KEYED, with a
// limit of 1, joins its first word only when it is the last part. "PROPS aaaa" is 10 bytes, over
// width 9, so the section breaks, and that nested section makes the later FILES list keep level 1.
TEST(FormatterSchemaLayout, Sections) {
  FunctionSchema plain;
  FunctionSchema positional_one;
  positional_one.positional = max_positional(1);
  FunctionSchema schema;
  schema.options = {"OPT"};
  schema.multi_value_keywords = {"FILES"};
  schema.subparsers.insert_or_assign("PROPS", plain);
  schema.subparsers.insert_or_assign("KEYED", positional_one);
  // clang-format off
  check(schema, {
      {"a section that fits with its keyword", {arg("x"), arg("PROPS"), arg("a"), arg("b")},
       {line("x"), line("PROPS a b")}},
      {"a section without items", {arg("PROPS")}, {line("PROPS")}},
      {"a section with a comment is never joined",
       {arg("x"), arg("PROPS"), arg("a"), comment("# c", true), arg("b")},
       {line("x"), line("PROPS"), line("a  # c", 0, true), line("b")}},
      {"not the last part: nested one level",
       {arg("x"), arg("PROPS"), arg("a"), comment("# c", true), arg("b"), arg("OPT")},
       {line("x"), line("PROPS"), line("a  # c", 1, true), line("b", 1), line("OPT")}},
      {"positional section, last: the keyword joins its first line",
       {arg("x"), arg("KEYED"), arg("a"), comment("# c", true), arg("b")},
       {line("x"), line("KEYED a  # c", 0, true), line("b")}},
      {"positional section, not last: nested first, so the keyword stands alone",
       {arg("x"), arg("KEYED"), arg("a"), comment("# c", true), arg("b"), arg("OPT")},
       {line("x"), line("KEYED"), line("a  # c", 1, true), line("b", 1), line("OPT")}},
      {"a section too long for one line, then an option",
       {arg("PROPS"), arg("aaaa"), arg("bbbb"), arg("OPT")},
       {line("PROPS"), line("aaaa", 1), line("bbbb", 1), line("OPT")}, 9},
      {"an indented section makes the last value list keep its levels",
       {arg("PROPS"), arg("aaaa"), arg("bbbb"), arg("FILES"), arg("ccccc"), arg("dddd")},
       {line("PROPS"), line("aaaa", 1), line("bbbb", 1), line("FILES"), line("ccccc", 1), line("dddd", 1)}, 9},
  });
  // clang-format on
}

// Each entry gives a keyword, a list of header word sequences and the list type of its values.
// Headers are matched ignoring case but written as in the source. "DEST d PERMS OWNER READ" is 23
// bytes, so at width 20 the header line stands on its own. EMPTY's first header is empty, which
// ends the search, so "A" stays an ordinary value. A comment between the header words stops the
// match.
TEST(FormatterSchemaLayout, CompoundKeywords) {
  FunctionSchema schema;
  schema.one_value_keywords = {"DEST"};
  schema.compound_list_keywords = {
      CompoundListKeyword{"PERMS", {{"OWNER", "READ"}, {}}, ListType::packed()},
      CompoundListKeyword{"LONG", {{"A", "B", "C"}, {"A"}}, ListType::path()},
      CompoundListKeyword{"EMPTY", {{}, {"A"}}, ListType::packed()},
  };
  // clang-format off
  check(schema, {
      {"header words matched ignoring case, written as in the source",
       {arg("PERMS"), arg("owner"), arg("read"), arg("x"), arg("y")},
       {line("PERMS owner read"), line("x y")}},
      {"the header line joins a one-value keyword line when it fits",
       {arg("DEST"), arg("d"), arg("PERMS"), arg("OWNER"), arg("READ"), arg("x")},
       {line("DEST d PERMS OWNER READ"), line("x")}},
      {"the header line on its own when it does not fit",
       {arg("DEST"), arg("d"), arg("PERMS"), arg("OWNER"), arg("READ"), arg("x")},
       {line("DEST d"), line("PERMS OWNER READ"), line("x")}, 20},
      {"a header longer than the list is skipped", {arg("LONG"), arg("a")}, {line("LONG a")}},
      {"values under the entry's list type", {arg("LONG"), arg("A"), arg("p"), arg("q")},
       {line("LONG A"), line("p"), line("q")}},
      {"an empty header ends the search", {arg("EMPTY"), arg("A"), arg("x")}, {line("EMPTY"), line("A x")}},
      {"a comment breaks a header match", {arg("PERMS"), arg("OWNER"), comment("# c", true), arg("READ")},
       {line("PERMS"), line("OWNER  # c", 0, true), line("READ")}},
  });
  // clang-format on
}

}  // namespace
}  // namespace drux
