#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/parser.hpp"

namespace drux {
namespace {

std::string dump(const std::string& text) { return dump_tree(parse_text(text)); }

TEST(TreeDump, WholeDumps) {
  EXPECT_EQ(dump(""), "ROOT@0..0\n");
  EXPECT_EQ(dump("project(foo)\n"),
            "ROOT@0..13\n"
            "  COMMAND@0..12\n"
            "    UNQUOTED_ARGUMENT@0..7 \"project\"\n"
            "    L_PAREN@7..8 \"(\"\n"
            "    UNQUOTED_ARGUMENT@8..11 \"foo\"\n"
            "    R_PAREN@11..12 \")\"\n"
            "  WHITESPACE@12..13 \"\\n\"\n");
  EXPECT_EQ(dump("\r\n)\"x\"\n"),
            "ROOT@0..7\n"
            "  WHITESPACE@0..2 \"\\r\\n\"\n"
            "  COMMAND@2..3\n"
            "    ERROR@2..3 \")\"\n"
            "  COMMAND@3..7\n"
            "    ERROR@3..6 \"\\\"x\\\"\"\n"
            "    WHITESPACE@6..7 \"\\n\"\n");
}

struct TokenCase {
  int line;
  std::string comment;  // the text of a comment that makes up the whole file
  std::string shown;    // its quoted form in the dump
};

void check_comment_lines(const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    std::string size = std::to_string(c.comment.size());
    EXPECT_EQ(dump(c.comment), "ROOT@0.." + size + "\n  COMMENT@0.." + size + " " + c.shown + "\n");
  }
}

TEST(TreeDump, Escapes) {
  check_comment_lines({
      {__LINE__, "#\"\\", R"("#\"\\")"},
      {__LINE__, "#a\tb\rc", R"("#a\tb\rc")"},
      {__LINE__, "#[[a\nb]]", R"("#[[a\nb]]")"},
      {__LINE__, std::string("#\0", 2), R"("#\0")"},
      {__LINE__, "#\x01\x1f\x7f", R"("#\u{1}\u{1f}\u{7f}")"},
      {__LINE__, "# a'b~", R"("# a'b~")"},
      // U+0085 (Cc), U+00A0 and U+3000 (Zs), U+2028 (Zl), U+2029 (Zp).
      {__LINE__, "#\xC2\x85\xC2\xA0\xE3\x80\x80\xE2\x80\xA8\xE2\x80\xA9", R"("#\u{85}\u{a0}\u{3000}\u{2028}\u{2029}")"},
      // U+200B, U+200D, U+FEFF (Cf), U+E000 (Co), U+0378 and U+10FFFF (Cn).
      {__LINE__, "#\xE2\x80\x8B\xE2\x80\x8D\xEF\xBB\xBF\xEE\x80\x80\xCD\xB8\xF4\x8F\xBF\xBF",
       R"("#\u{200b}\u{200d}\u{feff}\u{e000}\u{378}\u{10ffff}")"},
      // Grapheme_Extend: U+0301 (a nonspacing mark) and U+09BE (a spacing mark that
      // extends); U+0903 is a spacing mark that does not, and stays.
      {__LINE__, "#e\xCC\x81\xE0\xA6\xBE\xE0\xA4\x83", "\"#e\\u{301}\\u{9be}\xE0\xA4\x83\""},
      // Printable non-ASCII characters stay as they are.
      {__LINE__, "#\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\"#\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\""},
  });
}

TEST(TreeDump, LongTextsAreCutAtACharacterStart) {
  const std::string a19(19, 'a');
  const std::string a20(20, 'a');
  std::string escaped_quotes;
  for (int i = 0; i < 20; ++i) escaped_quotes += "\\\"";
  // clang-format off
  check_comment_lines({
      {__LINE__, "#" + std::string(23, 'a'), "\"#" + std::string(23, 'a') + "\""},
      {__LINE__, "#" + std::string(24, 'a'), "\"#" + a20 + " ...\""},
      // é at bytes 20-21: byte 21 continues it, so the cut is after it, at 22.
      {__LINE__, "#" + a19 + "\xC3\xA9" "bbbb", "\"#" + a19 + "\xC3\xA9 ...\""},
      // é at bytes 21-22: byte 21 starts it, so the cut is before it.
      {__LINE__, "#" + a20 + "\xC3\xA9" "bbbb", "\"#" + a20 + " ...\""},
      // A three-byte character at 19-21 (cut at 22) and at 20-22 (cut at 23).
      {__LINE__, "#" + std::string(18, 'a') + "\xE6\x97\xA5" "bbbb", "\"#" + std::string(18, 'a') + "\xE6\x97\xA5 ...\""},
      {__LINE__, "#" + a19 + "\xE6\x97\xA5" "bbbb", "\"#" + a19 + "\xE6\x97\xA5 ...\""},
      // A four-byte character at 20-23: the cut moves to 24.
      {__LINE__, "#" + a19 + "\xF0\x9F\x98\x80" "bb", "\"#" + a19 + "\xF0\x9F\x98\x80 ...\""},
      // The cut counts raw bytes; escapes are written after it.
      {__LINE__, "#" + std::string(24, '"'), "\"#" + escaped_quotes + " ...\""},
      {__LINE__, "#" + a19 + "\xC2\xA0" "bbbb", "\"#" + a19 + "\\u{a0} ...\""},
  });
  // clang-format on
}

}  // namespace
}  // namespace drux
