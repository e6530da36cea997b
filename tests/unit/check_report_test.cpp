#include "main/check_report.hpp"

#include <string>

#include <gtest/gtest.h>

namespace drux {
namespace {

struct ReportCase {
  int line;
  std::string old_text;
  std::string new_text;
  /// The report after the "--- p" / "+++ p" header.
  std::string hunks;
};

TEST(CheckReport, WritesUnifiedHunks) {
  const ReportCase cases[] = {
      {__LINE__, "a\nb\n", "a\nc\n", "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"},
      // A range of one line is written as its line number alone.
      {__LINE__, "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
      // An empty range is written as the line before it and 0.
      {__LINE__, "", "x\n", "@@ -0,0 +1 @@\n+x\n"},
      {__LINE__, "x\n", "", "@@ -1 +0,0 @@\n-x\n"},
      {__LINE__, "a\nb\n", "a\nx\nb\n", "@@ -1,2 +1,3 @@\n a\n+x\n b\n"},
      {__LINE__, "a\nx\nb\n", "a\nb\n", "@@ -1,3 +1,2 @@\n a\n-x\n b\n"},
      // A replaced run lists all removed lines before all added ones.
      {__LINE__, "a\nb\nc\nz\n", "1\n2\n3\nz\n", "@@ -1,4 +1,4 @@\n-a\n-b\n-c\n+1\n+2\n+3\n z\n"},
      // Unchanged lines at both ends are cut to the 3 nearest the change.
      {__LINE__, "1\n2\n3\n4\n5\nx\n6\n7\n8\n9\n", "1\n2\n3\n4\n5\ny\n6\n7\n8\n9\n",
       "@@ -3,7 +3,7 @@\n 3\n 4\n 5\n-x\n+y\n 6\n 7\n 8\n"},
      {__LINE__, "1\n2\n3\n4\n5\n", "0\n1\n2\n3\n4\n5\n", "@@ -1,3 +1,4 @@\n+0\n 1\n 2\n 3\n"},
      // Six unchanged lines between two changes stay in one hunk; seven split it.
      {__LINE__, "a\n1\n2\n3\n4\n5\n6\nb\n", "A\n1\n2\n3\n4\n5\n6\nB\n",
       "@@ -1,8 +1,8 @@\n-a\n+A\n 1\n 2\n 3\n 4\n 5\n 6\n-b\n+B\n"},
      {__LINE__, "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
       "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
      // A last line without a line feed gets one; no marker line follows.
      {__LINE__, "a\nb", "a\nc", "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"},
      // Gaining the final line feed changes the last line; both look alike.
      {__LINE__, "a\nb", "a\nb\n", "@@ -1,2 +1,2 @@\n a\n-b\n+b\n"},
      // Lines end at CRLF and at a lone CR, and keep their terminator.
      {__LINE__, "a\r\nb\rc\n", "a\r\nB\rc\n", "@@ -1,3 +1,3 @@\n a\r\n-b\r+B\r c\n"},
      {__LINE__, "x\r\n", "x\n", "@@ -1 +1 @@\n-x\r\n+x\n"},
      {__LINE__, "\r\r", "\r\n", "@@ -1,2 +1 @@\n-\r-\r+\r\n"},
      // Among equally short scripts the middle snake decides which line stays:
      // here x, and in the reversed list the a.
      {__LINE__, "a\nx\nb\n", "a\nb\nx\n", "@@ -1,3 +1,3 @@\n a\n+b\n x\n-b\n"},
      {__LINE__, "a\nb\nc\n", "c\nb\na\n", "@@ -1,3 +1,3 @@\n+c\n+b\n a\n-b\n-c\n"},
      // Compaction moves the inserted b below the kept one; the header still
      // counts the two old and the two new lines of the hunk.
      {__LINE__, "a\nb\n", "b\nb\n", "@@ -1,2 +1,2 @@\n-a\n b\n+b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(check_report("p", c.old_text, c.new_text), "--- p\n+++ p\n" + c.hunks);
  }
}

TEST(CheckReport, HeadsWithThePathAsGiven) {
  EXPECT_EQ(check_report("./dir/My File.cmake", "a\n", "b\n"),
            "--- ./dir/My File.cmake\n+++ ./dir/My File.cmake\n@@ -1 +1 @@\n-a\n+b\n");
}

TEST(CheckReport, EqualTextsGiveNothing) {
  EXPECT_EQ(check_report("p", "", ""), "");
  EXPECT_EQ(check_report("p", "a\nb", "a\nb"), "");
}

TEST(CheckReport, ManyInterleavedChangesKeepEveryLineInOrder) {
  // Whatever edit script the diff picks, the old side of the report (unchanged and
  // removed lines) is the old text and the new side is the new text. The first and
  // last lines change and no unchanged run is longer than 5 lines, so one hunk
  // covers both texts whole.
  std::string old_text = "first\n", new_text = "FIRST\n";
  for (int i = 0; i < 200; ++i) old_text += std::to_string(i % 7) + "\n";
  for (int i = 0; i < 180; ++i) new_text += std::to_string(i % 5) + "\n";
  old_text += "last\n";
  new_text += "LAST\n";
  std::string report = check_report("p", old_text, new_text);
  std::string head = "--- p\n+++ p\n@@ -1,202 +1,182 @@\n";
  ASSERT_EQ(report.substr(0, head.size()), head);
  std::string old_side, new_side;
  for (std::size_t at = head.size(); at < report.size();) {
    std::size_t end = report.find('\n', at) + 1;
    std::string line = report.substr(at + 1, end - at - 1);
    if (report[at] != '+') old_side += line;
    if (report[at] != '-') new_side += line;
    at = end;
  }
  EXPECT_EQ(old_side, old_text);
  EXPECT_EQ(new_side, new_text);
}

}  // namespace
}  // namespace drux
