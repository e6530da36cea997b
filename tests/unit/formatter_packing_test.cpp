// Packing of value lists: the list types, the vertical-list rule with its threshold
// and offset, and the comment rules of whole value lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/packing.hpp"
#include "layout_items.hpp"

namespace drux {
namespace {

using testing::arg;
using testing::comment;
using testing::line;

// One row per pack_value_items call. A negative threshold turns the vertical-list rule off, base
// is the indent level of the header line, and offset is subtracted from the threshold to get how
// many values are compared.
struct ValueCase {
  const char* name;
  std::int64_t threshold;
  std::uint64_t base;
  std::vector<std::string_view> header;
  std::vector<Item> values;
  std::uint64_t width;
  ListType type;
  std::uint64_t offset;
  LayoutLines expected;
};

// Rows are checked one by one, and each row's name marks a failure.
void check(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pack_value_items(c.threshold, c.base, c.header, c.values, c.width, c.type, c.offset), c.expected);
  }
}

// "KW a b" is 6 bytes, so it fits width 6 exactly. At width 5 the header stands alone and the
// values fill lines one level deeper. With base 2, "aa bb" still fits at level 3, which shows that
// each value line is tested against the same width of 5.
TEST(FormatterPacking, Packed) {
  // clang-format off
  check({
      {"header and values fit exactly", -1, 0, {"KW"}, {arg("a"), arg("b")}, 6, ListType::packed(), 0,
       {line("KW a b", 0)}},
      {"one byte over: header alone, values filled below", -1, 0, {"KW"}, {arg("a"), arg("b")}, 5,
       ListType::packed(), 0, {line("KW", 0), line("a b", 1)}},
      {"every value line is tested against the same width", -1, 2, {"KW"},
       {arg("aa"), arg("bb"), arg("cc")}, 5, ListType::packed(), 0,
       {line("KW", 2), line("aa bb", 3), line("cc", 3)}},
      {"empty header fills at the base indent", -1, 1, {}, {arg("aa"), arg("bb"), arg("cc")}, 5,
       ListType::packed(), 0, {line("aa bb", 1), line("cc", 1)}},
      {"header words joined, parentheses without spaces", -1, 0, {"KW", "("}, {arg("a"), arg(")")}, 100,
       ListType::packed(), 0, {line("KW (a)", 0)}},
      {"header without values", -1, 0, {"KW"}, {}, 1, ListType::packed(), 0, {line("KW", 0)}},
      {"nothing at all", 0, 0, {}, {}, 10, ListType::packed(), 0, {}},
  });
  // clang-format on
}

// Path lists put a single value beside the header when it fits, but two or more values go one per
// line below the header even at width 100.
TEST(FormatterPacking, Path) {
  // clang-format off
  check({
      {"one value beside the header", -1, 0, {"KW"}, {arg("x/y")}, 6, ListType::path(), 0, {line("KW x/y", 0)}},
      {"one value that does not fit beside the header", -1, 0, {"KW"}, {arg("x/y")}, 5, ListType::path(), 0,
       {line("KW", 0), line("x/y", 1)}},
      {"two short values: one per line", -1, 0, {"KW"}, {arg("a"), arg("b")}, 100, ListType::path(), 0,
       {line("KW", 0), line("a", 1), line("b", 1)}},
      {"one value without header", -1, 1, {}, {arg("a")}, 100, ListType::path(), 0, {line("a", 1)}},
      {"no values: as packed", -1, 0, {"KW"}, {}, 100, ListType::path(), 0, {line("KW", 0)}},
  });
  // clang-format on
}

TEST(FormatterPacking, NPerLine) {
  std::vector<Item> five = {arg("a"), arg("b"), arg("c"), arg("d"), arg("e")};
  // The first four of the five values, so the count divides by 2.
  std::vector<Item> four(five.begin(), five.end() - 1);
  // clang-format off
  check({
      {"count not a multiple of n: packed", -1, 0, {"KW"}, five, 100, ListType::n_per_line(2), 0,
       {line("KW a b c d e", 0)}},
      {"pairs", -1, 0, {"KW"}, four, 100, ListType::n_per_line(2), 0,
       {line("KW", 0), line("a b", 1), line("c d", 1)}},
      {"a pair that does not fit: second value one level deeper", -1, 0, {"KW"},
       {arg("aaaa"), arg("bbbb")}, 6, ListType::n_per_line(2), 0,
       {line("KW", 0), line("aaaa", 1), line("bbbb", 2)}},
      {"chunks are joined with plain spaces", -1, 0, {}, {arg("("), arg("x")}, 100, ListType::n_per_line(2), 0,
       {line("( x", 0)}},
      {"n = 1", -1, 0, {"KW"}, {arg("a"), arg("b")}, 100, ListType::n_per_line(1), 0,
       {line("KW", 0), line("a", 1), line("b", 1)}},
      {"n = 0", -1, 0, {}, {arg("a"), arg("b")}, 100, ListType::n_per_line(0), 0,
       {line("a", 0), line("b", 0)}},
  });
  // clang-format on
}

// The second argument of arg is the value's source line. The rule compares k = threshold - offset
// values: for example, threshold 3 with offset 0 compares 3, and threshold 3 with offset 1
// compares 2. If all k values lie on different source lines, the list goes vertical. The rows show
// k = 2 for offset 7, no vertical list when there are fewer values than k, and none for two values
// at threshold 3.
TEST(FormatterPacking, VerticalListRule) {
  std::vector<Item> three_lines = {arg("a", 0), arg("b", 1), arg("c", 2)};
  std::vector<Item> shared_line = {arg("a", 0), arg("b", 1), arg("c", 1)};
  std::vector<Item> two_lines = {arg("a", 0), arg("b", 1)};
  LayoutLines vertical3 = {line("KW", 0), line("a", 1), line("b", 1), line("c", 1)};
  LayoutLines vertical2 = {line("KW", 0), line("a", 1), line("b", 1)};
  // clang-format off
  check({
      {"threshold 0: even one value goes below its header", 0, 0, {"KW"}, {arg("a")}, 100, ListType::packed(), 0,
       {line("KW", 0), line("a", 1)}},
      {"threshold 0 without header", 0, 0, {}, {arg("a"), arg("b")}, 100, ListType::packed(), 0,
       {line("a", 0), line("b", 0)}},
      {"threshold 3: three values on three lines", 3, 0, {"KW"}, three_lines, 100, ListType::packed(), 0,
       vertical3},
      {"threshold 3: second and third share a line", 3, 0, {"KW"}, shared_line, 100, ListType::packed(), 0,
       {line("KW a b c", 0)}},
      {"threshold 3: two values never trigger it", 3, 0, {"KW"}, two_lines, 100, ListType::packed(), 0,
       {line("KW a b", 0)}},
      {"threshold 3 offset 1: k = 2", 3, 0, {"KW"}, two_lines, 100, ListType::packed(), 1, vertical2},
      {"offset above the threshold: k = 2", 3, 0, {"KW"}, two_lines, 100, ListType::packed(), 7, vertical2},
      {"threshold 5 offset 1: k = 4", 5, 0, {"KW"}, three_lines, 100, ListType::packed(), 1,
       {line("KW a b c", 0)}},
      {"only the first k values are compared", 2, 0, {"KW"}, shared_line, 100, ListType::packed(), 0, vertical3},
      {"negative threshold: never", -1, 0, {"KW"}, three_lines, 100, ListType::packed(), 0,
       {line("KW a b c", 0)}},
      {"applies to path lists", 3, 0, {}, three_lines, 100, ListType::path(), 0,
       {line("a", 0), line("b", 0), line("c", 0)}},
      {"applies to n_per_line lists", 3, 0, {"KW"}, three_lines, 100, ListType::n_per_line(3), 0, vertical3},
      {"never for condition lists", 0, 0, {}, three_lines, 100, ListType::condition(), 0, {line("a b c", 0)}},
  });
  // clang-format on
}

// Only upper-case AND and OR begin new lines. Each "(" puts the following lines one level deeper
// and each ")" brings them back, never below zero. A line broken for width goes one more level
// deeper: "A B" fills width 3, so "C D" goes to level 1.
TEST(FormatterPacking, Condition) {
  auto values = [](std::initializer_list<std::string_view> texts) {
    std::vector<Item> out;
    for (std::string_view t : texts) out.push_back(arg(t));
    return out;
  };
  // clang-format off
  check({
      {"AND and OR begin lines", -1, 0, {}, values({"A", "AND", "B", "OR", "D"}), 100, ListType::condition(), 0,
       {line("A", 0), line("AND B", 0), line("OR D", 0)}},
      {"inside parentheses one level deeper per open parenthesis", -1, 0, {},
       values({"(", "A", "AND", "B", ")", "OR", "C"}), 100, ListType::condition(), 0,
       {line("(A", 0), line("AND B)", 1), line("OR C", 0)}},
      {"a line broken for width goes one level further", -1, 0, {}, values({"A", "B", "C", "D"}), 3,
       ListType::condition(), 0, {line("A B", 0), line("C D", 1)}},
      {"lower-case and/or are ordinary words", -1, 0, {}, values({"A", "and", "B", "or", "C"}), 100,
       ListType::condition(), 0, {line("A and B or C", 0)}},
      {"the header starts the first line", -1, 1, {"KW"}, values({"A", "AND", "B"}), 100, ListType::condition(), 0,
       {line("KW A", 1), line("AND B", 1)}},
      {"a stray closing parenthesis does not go below zero", -1, 0, {}, values({")", "AND", "B"}), 100,
       ListType::condition(), 0, {line(")", 0), line("AND B", 0)}},
  });
  // clang-format on
}

TEST(FormatterPacking, CommandArgv) {
  std::vector<Item> three_groups = {arg("cc", 0), arg("-c", 0), arg("x.c", 1), arg("-o", 2), arg("x.o", 2)};
  // clang-format off
  check({
      {"one source line per group when the groups reach the threshold", 3, 0, {"COMMAND"}, three_groups, 100,
       ListType::command_argv(), 0,
       {line("COMMAND", 0), line("cc -c", 1), line("x.c", 1), line("-o x.o", 1)}},
      {"fewer groups than the threshold: packed as one command line", 4, 0, {"COMMAND"}, three_groups, 100,
       ListType::command_argv(), 0, {line("COMMAND cc -c x.c -o x.o", 0)}},
      {"negative threshold: never vertical", -1, 0, {"COMMAND"}, three_groups, 100, ListType::command_argv(), 0,
       {line("COMMAND cc -c x.c -o x.o", 0)}},
      {"the offset plays no part", 3, 0, {"COMMAND"}, three_groups, 100, ListType::command_argv(), 9,
       {line("COMMAND", 0), line("cc -c", 1), line("x.c", 1), line("-o x.o", 1)}},
      {"empty header: groups at the base indent", 0, 1, {}, {arg("a", 0), arg("b", 1)}, 100,
       ListType::command_argv(), 0, {line("a", 1), line("b", 1)}},
      {"one group is never vertical", 0, 0, {"COMMAND"}, {arg("a", 0), arg("b", 0)}, 100,
       ListType::command_argv(), 0, {line("COMMAND a b", 0)}},
  });
  // clang-format on
}

// One row per pack_arg_items call; the loop fixes the threshold at 3 and the list type at packed.
struct ArgCase {
  const char* name;
  std::vector<std::string_view> header;
  std::vector<Item> items;
  std::uint64_t width;
  LayoutLines expected;
};

// The second argument of comment marks a trailing comment. "aaa bbb  # note" is 15 bytes, too long
// for width 12, so "bbb" takes its own line with the comment after it, 11 bytes. At width 20 the
// whole run keeps the comment. In the last row, "a b" spans two source lines, below the threshold
// of 3, so it is packed; "d", "e" and "f" span three, so they go vertical.
TEST(FormatterPacking, WholeListsWithComments) {
  const ArgCase cases[] = {
      {"no items: the header alone", {"KW"}, {}, 10, {line("KW", 0)}},
      {"no items, no header", {}, {}, 10, {}},
      {"comment on its own line between values: header alone, the rest one level deeper",
       {"KW"},
       {arg("a", 0), comment("# c", false), arg("b", 2)},
       100,
       {line("KW", 0), line("a", 1), line("# c", 1, true), line("b", 1)}},
      {"without header the values and comment stay at level 0",
       {},
       {arg("a", 0), comment("# c", false), arg("b", 2)},
       100,
       {line("a", 0), line("# c", 0, true), line("b", 0)}},
      {"only comments after the last value: header stays with the values",
       {"KW"},
       {arg("a", 0), arg("b", 0), comment("# t", true), comment("# u", false)},
       100,
       {line("KW a b  # t", 0, true), line("# u", 0, true)}},
      {"trailing comment that does not fit: the value it follows gets its own line",
       {"KW"},
       {arg("aaa", 0), arg("bbb", 0), comment("# note", true), arg("ccc", 1)},
       12,
       {line("KW", 0), line("aaa", 1), line("bbb  # note", 1, true), line("ccc", 1)}},
      {"trailing comment that fits after the packed run",
       {"KW"},
       {arg("aaa", 0), arg("bbb", 0), comment("# note", true), arg("ccc", 1)},
       20,
       {line("KW", 0), line("aaa bbb  # note", 1, true), line("ccc", 1)}},
      {"a comment before any value",
       {"KW"},
       {comment("# c", false), arg("a", 1)},
       100,
       {line("KW", 0), line("# c", 1, true), line("a", 1)}},
      {"each run between comments gets the vertical-list rule on its own",
       {},
       {arg("a", 0), arg("b", 1), comment("# c", false), arg("d", 3), arg("e", 4), arg("f", 5)},
       100,
       {line("a b", 0), line("# c", 0, true), line("d", 0), line("e", 0), line("f", 0)}},
  };
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row's name marks a failure.
    EXPECT_EQ(pack_arg_items(3, c.header, c.items, c.width, ListType::packed()), c.expected);
  }
}

}  // namespace
}  // namespace drux
