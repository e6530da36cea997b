// The layout of a command's arguments by its schema: modes, positional limits, the
// main loop's parts and its three flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/schema_layout.hpp"

namespace drux {
namespace {

// The texts are string literals: an item only views its text.
Item w(std::string_view text, std::uint64_t line = 0) { return Item{.text = text, .line = line}; }
Item c(std::string_view text, bool trailing) { return Item{.text = text, .is_comment = true, .trailing = trailing}; }
LayoutLine l(std::string text, std::uint64_t indent = 0, bool has_comment = false) {
  return LayoutLine{std::move(text), indent, has_comment};
}
PositionalSpec max_positional(std::uint64_t max) { return PositionalSpec{0, max}; }

struct Case {
  const char* name;
  std::vector<Item> items;
  LayoutLines expected;
  std::uint64_t width = 100;
  std::uint64_t first_line_width = 100;
};

void check(const FunctionSchema& schema, const std::vector<Case>& cases, std::int64_t threshold = 3) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(layout_schema_args(threshold, k.items, schema, k.width, k.first_line_width, 0), k.expected);
  }
}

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
      {"a first comment prevents the mode", {c("# c", false), w("FREE"), w("x")},
       {l("# c", 0, true), l("FREE x")}},
      {"a mode without a limit: the rest goes to the recursive call", {w("FREE"), w("x")}, {l("FREE"), l("x")}},
      {"two positional words fit the first-line width", {w("TWO"), w("aaa"), w("bbb"), w("rest")},
       {l("TWO aaa bbb"), l("rest")}, 100, 11},
      {"one byte over the first-line width: one line per word", {w("TWO"), w("aaa"), w("bbb"), w("rest")},
       {l("TWO"), l("aaa"), l("bbb"), l("rest")}, 100, 10},
      {"a single positional word stays on the first line", {w("ONE"), w("averylongword")},
       {l("ONE averylongword")}, 100, 5},
      {"a trailing comment after the mode word ends the first line", {w("TWO"), c("# c", true), w("a"), w("b")},
       {l("TWO a b  # c", 0, true)}},
      {"a trailing comment after the positional words", {w("TWO"), w("a"), w("b"), c("# c", true), w("d")},
       {l("TWO a b  # c", 0, true), l("d")}},
      {"the mode comment counts toward the first-line width", {w("TWO"), w("a"), w("b"), c("# c", true)},
       {l("TWO  # c", 0, true), l("a"), l("b")}, 100, 11},
      {"a comment after one word ends the collection", {w("TWO"), w("a"), c("# c", true), w("b")},
       {l("TWO a  # c", 0, true), l("b")}, 100, 1},
      {"only the mode word", {w("ONE")}, {l("ONE")}},
  });
  // clang-format on
}

TEST(FormatterSchemaLayout, ModeOffsetLowersTheVerticalThreshold) {
  FunctionSchema mode;
  mode.positional = max_positional(1);
  FunctionSchema schema;
  schema.modes.insert_or_assign("M", mode);
  // One positional word is consumed, so the remaining words need only 2 source lines.
  check(schema, {{"offset 1", {w("M"), w("p"), w("a", 1), w("b", 2)}, {l("M p"), l("a"), l("b")}}});
  check(schema, {{"offset 1, shared line", {w("M"), w("p"), w("a", 1), w("b", 1)}, {l("M p"), l("a b")}}});
}

TEST(FormatterSchemaLayout, PositionalLimits) {
  FunctionSchema unlimited;
  unlimited.options = {"OPT"};
  FunctionSchema one = unlimited;
  one.positional = max_positional(1);
  check(unlimited, {{"all leading plain words", {w("a"), w("b"), w("c"), w("OPT")}, {l("a b c OPT")}}});
  check(one, {{"only the first; the run before the option joins it",
               {w("A1"), w("A2"), w("A3"), w("OPT")},
               {l("A1"), l("A2 A3 OPT")}}});
}

TEST(FormatterSchemaLayout, CacheKeepsTwoPositionalWords) {
  FunctionSchema cache;
  cache.options = {"FORCE"};
  FunctionSchema set;
  set.positional = max_positional(1);
  set.subparsers.insert_or_assign("CACHE", cache);
  // clang-format off
  check(set, {
      {"variable and value", {w("VAR"), w("VALUE"), w("CACHE"), w("STRING"), w("doc")},
       {l("VAR VALUE"), l("CACHE STRING doc")}},
      {"three words before CACHE", {w("VAR"), w("A"), w("B"), w("CACHE"), w("STRING"), w("doc")},
       {l("VAR"), l("A B"), l("CACHE STRING doc")}},
      {"a comment between does not count",
       {w("VAR"), c("# c", true), w("VALUE"), w("CACHE"), w("STRING")},
       {l("VAR  # c", 0, true), l("VALUE"), l("CACHE STRING")}},
  });
  // clang-format on
}

TEST(FormatterSchemaLayout, OptionsAndOneValueKeywords) {
  FunctionSchema schema;
  schema.options = {"O1", "O2"};
  schema.one_value_keywords = {"DEST"};
  schema.multi_value_keywords = {"FILES"};
  // clang-format off
  check(schema, {
      {"options join the positional line", {w("a"), w("O1"), w("O2")}, {l("a O1 O2")}},
      {"an option that does not fit", {w("a"), w("O1"), w("O2")}, {l("a O1"), l("O2")}, 4},
      {"an option after a one-value keyword", {w("DEST"), w("x"), w("O1")}, {l("DEST x"), l("O1")}},
      {"an option after a run that follows a keyword", {w("DEST"), w("x"), w("w1"), w("O1")},
       {l("DEST x"), l("w1"), l("O1")}},
      {"an option after a value list", {w("FILES"), w("f"), w("O1")}, {l("FILES f"), l("O1")}},
      {"a one-value keyword takes its value without a width test", {w("DEST"), w("(")},
       {l("DEST (")}, 3},
      {"a one-value keyword as the last item", {w("DEST")}, {l("DEST")}},
      {"a one-value keyword followed by a trailing comment", {w("DEST"), c("# c", true)},
       {l("DEST  # c", 0, true)}},
      {"a one-value keyword followed by a comment line", {w("DEST"), c("# c", false), w("x")},
       {l("DEST"), l("# c", 0, true), l("x")}},
  });
  // clang-format on
}

TEST(FormatterSchemaLayout, ValueLists) {
  FunctionSchema schema;
  schema.multi_value_keywords = {"FILES", "DIRS", "COMMAND"};
  schema.simple_keywords = {"NAMES"};
  schema.path_keywords = {"DIRS"};
  schema.list_keyword_types.insert_or_assign("COMMAND", ListType::command_argv());
  // clang-format off
  check(schema, {
      {"the last list moves one level left", {w("FILES"), w("aaaa"), w("bbbb"), w("cccc")},
       {l("FILES"), l("aaaa bbbb"), l("cccc")}, 10},
      {"a list followed by a keyword keeps its levels; later lists then keep theirs",
       {w("FILES"), w("aaaa"), w("bbbb"), w("cccc"), w("DIRS"), w("x"), w("y")},
       {l("FILES"), l("aaaa bbbb", 1), l("cccc", 1), l("DIRS"), l("x", 1), l("y", 1)}, 10},
      {"a command_argv list never moves left", {w("COMMAND"), w("aaaa"), w("bbbb"), w("cccc")},
       {l("COMMAND"), l("aaaa bbbb", 1), l("cccc", 1)}, 10},
      {"simple keywords open a list but do not end one", {w("FILES"), w("a"), w("NAMES"), w("b")},
       {l("FILES a NAMES b")}},
      {"a simple keyword's list ends at a keyword", {w("NAMES"), w("a"), w("FILES"), w("b")},
       {l("NAMES a"), l("FILES b")}},
      {"path keyword", {w("DIRS"), w("a"), w("b")}, {l("DIRS"), l("a"), l("b")}},
  });
  // clang-format on
}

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
      {"a section that fits with its keyword", {w("x"), w("PROPS"), w("a"), w("b")}, {l("x"), l("PROPS a b")}},
      {"a section without items", {w("PROPS")}, {l("PROPS")}},
      {"a section with a comment is never joined",
       {w("x"), w("PROPS"), w("a"), c("# c", true), w("b")},
       {l("x"), l("PROPS"), l("a  # c", 0, true), l("b")}},
      {"not the last part: nested one level",
       {w("x"), w("PROPS"), w("a"), c("# c", true), w("b"), w("OPT")},
       {l("x"), l("PROPS"), l("a  # c", 1, true), l("b", 1), l("OPT")}},
      {"positional section, last: the keyword joins its first line",
       {w("x"), w("KEYED"), w("a"), c("# c", true), w("b")},
       {l("x"), l("KEYED a  # c", 0, true), l("b")}},
      {"positional section, not last: nested first, so the keyword stands alone",
       {w("x"), w("KEYED"), w("a"), c("# c", true), w("b"), w("OPT")},
       {l("x"), l("KEYED"), l("a  # c", 1, true), l("b", 1), l("OPT")}},
      {"a section too long for one line, then an option",
       {w("PROPS"), w("aaaa"), w("bbbb"), w("OPT")},
       {l("PROPS"), l("aaaa", 1), l("bbbb", 1), l("OPT")}, 9},
      {"an indented section makes the last value list keep its levels",
       {w("PROPS"), w("aaaa"), w("bbbb"), w("FILES"), w("ccccc"), w("dddd")},
       {l("PROPS"), l("aaaa", 1), l("bbbb", 1), l("FILES"), l("ccccc", 1), l("dddd", 1)}, 9},
  });
  // clang-format on
}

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
       {w("PERMS"), w("owner"), w("read"), w("x"), w("y")},
       {l("PERMS owner read"), l("x y")}},
      {"the header line joins a one-value keyword line when it fits",
       {w("DEST"), w("d"), w("PERMS"), w("OWNER"), w("READ"), w("x")},
       {l("DEST d PERMS OWNER READ"), l("x")}},
      {"the header line on its own when it does not fit",
       {w("DEST"), w("d"), w("PERMS"), w("OWNER"), w("READ"), w("x")},
       {l("DEST d"), l("PERMS OWNER READ"), l("x")}, 20},
      {"a header longer than the list is skipped", {w("LONG"), w("a")}, {l("LONG a")}},
      {"values under the entry's list type", {w("LONG"), w("A"), w("p"), w("q")},
       {l("LONG A"), l("p"), l("q")}},
      {"an empty header ends the search", {w("EMPTY"), w("A"), w("x")}, {l("EMPTY"), l("A x")}},
      {"a comment breaks a header match", {w("PERMS"), w("OWNER"), c("# c", true), w("READ")},
       {l("PERMS"), l("OWNER  # c", 0, true), l("READ")}},
  });
  // clang-format on
}

}  // namespace
}  // namespace drux
