#include "diff/line_diff.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "diff/lines.hpp"

namespace drux {
namespace {

DiffOp equal(std::size_t old_index, std::size_t new_index, std::size_t length) {
  return DiffOp::equal(old_index, new_index, length);
}
DiffOp remove(std::size_t old_index, std::size_t old_length, std::size_t new_index) {
  return DiffOp::remove(old_index, old_length, new_index);
}
DiffOp insert(std::size_t old_index, std::size_t new_index, std::size_t new_length) {
  return DiffOp::insert(old_index, new_index, new_length);
}
DiffOp replace(std::size_t old_index, std::size_t old_length, std::size_t new_index, std::size_t new_length) {
  return DiffOp::replace(old_index, old_length, new_index, new_length);
}

TEST(SplitLines, EndsLinesAfterLineFeedCarriageReturnOrBoth) {
  struct Case {
    int line;
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {__LINE__, "", {}},
      {__LINE__, "a", {"a"}},
      {__LINE__, "a\nb", {"a\n", "b"}},
      {__LINE__, "a\r\nb\rc\n", {"a\r\n", "b\r", "c\n"}},
      {__LINE__, "\r\r\n\n\r", {"\r", "\r\n", "\n", "\r"}},
      {__LINE__, "\n\n", {"\n", "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(split_lines(c.text), c.lines);
  }
}

TEST(DiffLines, TakesTheSearchsAlignmentAmongEquallyShortScripts) {
  struct Case {
    int line;
    std::string_view old_text;
    std::string_view new_text;
    std::vector<DiffOp> ops;
  };
  const Case cases[] = {
      // After the common "a" the middle snake keeps x: b is inserted before it and
      // the old b removed after it, though keeping b would be as short.
      {__LINE__, "a\nx\nb\n", "a\nb\nx\n", {equal(0, 0, 1), insert(1, 1, 1), equal(1, 2, 1), remove(2, 1, 3)}},
      // Two old lines ")" could pair with the new ")"; the search splits the
      // ranges so that the first one stays.
      {__LINE__,
       "a(\n  L1\n  L2\n  L3\n)\nb(\n  y\n)\n",
       "a(\n    L1\n    L2\n    L3\n)\nb(y)\n",
       {equal(0, 0, 1), replace(1, 3, 1, 3), equal(4, 4, 1), replace(5, 3, 5, 1)}},
      // The search inserts b before the old a; compaction then moves the insertion
      // below the shared b, and the removal stays where it stood.
      {__LINE__, "a\nb\n", "b\nb\n", {remove(0, 1, 0), equal(1, 0, 1), insert(2, 1, 1)}},
      {__LINE__, "a\nb\nc\nd\n", "b\nX\nd\n", {remove(0, 1, 0), equal(1, 0, 1), replace(2, 1, 1, 1), equal(3, 2, 1)}},
      {__LINE__, "", "x\n", {insert(0, 0, 1)}},
      {__LINE__, "x", "", {remove(0, 1, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    LineDiff diff = diff_lines(c.old_text, c.new_text);
    EXPECT_EQ(diff.ops, c.ops);
    EXPECT_FALSE(diff.bound_reached);
  }
}

TEST(DiffLines, ShowsWhatTheBoundLeftUnsplitRemovedAndInserted) {
  // The common suffix "d" is found before any search; the range before it is not
  // split once the bound is spent.
  LineDiff diff = diff_lines("a\nb\nc\nd\n", "b\nX\nd\n", 0);
  EXPECT_EQ(diff.ops, (std::vector<DiffOp>{replace(0, 3, 0, 2), equal(3, 2, 1)}));
  EXPECT_TRUE(diff.bound_reached);
}

TEST(DiffLines, SkipsASearchThatCannotEndWithinTheBound) {
  // No line is shared, so the shortest script removes and inserts all 20,000 lines,
  // and reaching it would take some 100 million steps.
  std::string old_text, new_text;
  for (int i = 0; i < 20'000; ++i) {
    old_text += "  line " + std::to_string(i) + "\n";
    new_text += "    line " + std::to_string(i) + "\n";
  }
  LineDiff diff = diff_lines(old_text, new_text);
  EXPECT_TRUE(diff.bound_reached);
  EXPECT_EQ(diff.steps, 0u);
  EXPECT_EQ(diff.ops, (std::vector<DiffOp>{replace(0, 20'000, 0, 20'000)}));
}

TEST(DiffLines, ThousandsOfChangedLinesGetAShortestScript) {
  // 3,000 of 10,000 lines change, three in every ten; every unchanged line stays.
  std::string old_text, new_text;
  for (int i = 0; i < 10'000; ++i) {
    std::string line = "set(VAR_" + std::to_string(i) + " value)\n";
    old_text += line;
    new_text += i % 10 == 1 || i % 10 == 4 || i % 10 == 8 ? "  " + line : line;
  }
  LineDiff diff = diff_lines(old_text, new_text);
  EXPECT_FALSE(diff.bound_reached);
  std::size_t kept = 0;
  for (const DiffOp& op : diff.ops) kept += op.tag == DiffTag::equal ? op.old_length : 0;
  EXPECT_EQ(kept, 7'000u);
}

/// The length of a longest common subsequence, by the quadratic table.
std::size_t longest_common(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  return table[0][0];
}

/// Checks that `diff` walks both texts in order: every operation stands where the
/// ones before it end, its lines are the texts' lines, and equal runs hold equal
/// lines. Returns the number of lines that the equal runs keep.
std::size_t check_walk(const LineDiff& diff) {
  std::size_t old_position = 0, new_position = 0, kept = 0;
  for (const DiffOp& op : diff.ops) {
    EXPECT_EQ(op.old_index, old_position);
    EXPECT_EQ(op.new_index, new_position);
    EXPECT_FALSE(op.empty());
    if (op.tag == DiffTag::equal) {
      for (std::size_t i = 0; i < op.old_length; ++i) {
        EXPECT_EQ(diff.old_lines[op.old_index + i], diff.new_lines[op.new_index + i]);
      }
      kept += op.old_length;
    }
    old_position += op.old_length;
    new_position += op.new_length;
  }
  EXPECT_EQ(old_position, diff.old_lines.size());
  EXPECT_EQ(new_position, diff.new_lines.size());
  return kept;
}

TEST(DiffLines, ScriptsAreShortestWithinTheBoundAndWholeBeyondIt) {
  // Small alphabets, so that many scripts are equally short.
  std::mt19937_64 random(5);
  const std::string_view alphabet[] = {"a\n", "b\n", "c\n", "\n", "a"};
  for (int round = 0; round < 1'500; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::size_t letters = 2 + random() % 3;
    std::string old_text, new_text;
    for (std::size_t i = random() % 30; i > 0; --i) old_text += alphabet[random() % letters];
    for (std::size_t i = random() % 30; i > 0; --i) new_text += alphabet[random() % letters];

    LineDiff exact = diff_lines(old_text, new_text, UINT64_MAX);
    ASSERT_FALSE(exact.bound_reached);
    EXPECT_EQ(check_walk(exact), longest_common(exact.old_lines, exact.new_lines));

    // With exactly the steps that the search needs, nothing changes.
    LineDiff just_enough = diff_lines(old_text, new_text, exact.steps);
    EXPECT_FALSE(just_enough.bound_reached);
    EXPECT_EQ(just_enough.ops, exact.ops);

    // With fewer, the script still walks both texts, and it is the shortest one
    // whenever the bound was not reached.
    LineDiff bounded = diff_lines(old_text, new_text, exact.steps == 0 ? 0 : random() % exact.steps);
    check_walk(bounded);
    if (!bounded.bound_reached) {
      EXPECT_EQ(bounded.ops, exact.ops);
    }
  }
}

}  // namespace
}  // namespace drux
