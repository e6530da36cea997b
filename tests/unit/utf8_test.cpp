// Decoding, validation, lossy decoding and white-space trimming of the UTF-8 layer,
// with the ill-formed sequences that decoders tend to get wrong: overlong forms,
// surrogates, code points above U+10FFFF, truncated and stray bytes.

#include <gtest/gtest.h>

#include <string>

#include "syntax/utf8.hpp"

namespace drux::utf8 {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, DecodesOneCharacterOrItsMaximalIllFormedSubpart) {
  struct Case {
    int line;
    std::string bytes;
    std::size_t pos;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {__LINE__, "A", 0, 0x41, 1, true},
      {__LINE__, std::string("\0", 1), 0, 0, 1, true},
      {__LINE__, "\xC2\xA0", 0, 0xA0, 2, true},
      {__LINE__, "ab\xC3\xA9", 2, 0xE9, 2, true},
      {__LINE__, "\xED\x9F\xBF", 0, 0xD7FF, 3, true},
      {__LINE__, "\xE3\x80\x80", 0, 0x3000, 3, true},
      {__LINE__, "\xF0\x9F\x98\x80", 0, 0x1F600, 4, true},
      {__LINE__, "\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, true},
      // Overlong forms: the lead byte alone is the ill-formed part.
      {__LINE__, "\xC0\x80", 0, 0, 1, false},
      {__LINE__, "\xC1\xBF", 0, 0, 1, false},
      {__LINE__, "\xE0\x80\x80", 0, 0, 1, false},
      {__LINE__, "\xF0\x80\x80\x80", 0, 0, 1, false},
      // A surrogate, and code points above U+10FFFF.
      {__LINE__, "\xED\xA0\x80", 0, 0, 1, false},
      {__LINE__, "\xF4\x90\x80\x80", 0, 0, 1, false},
      {__LINE__, "\xF5\x80\x80\x80", 0, 0, 1, false},
      {__LINE__, "\xFF", 0, 0, 1, false},
      // A continuation byte without a lead.
      {__LINE__, "\x80", 0, 0, 1, false},
      {__LINE__, "\xC3\xA9", 1, 0, 1, false},
      // Truncated by the end of the text or by a byte that continues nothing.
      {__LINE__, "\xE2\x80", 0, 0, 2, false},
      {__LINE__, "\xE2\x80" "A", 0, 0, 2, false},
      {__LINE__, "\xF0\x9F\x98", 0, 0, 3, false},
      {__LINE__, "\xF0\x9F\x98\xC2\xA0", 0, 0, 3, false},
      {__LINE__, "\xC2\xC2\xA0", 0, 0, 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    Utf8Step step = decode_at(c.bytes, c.pos);
    EXPECT_EQ(step.valid, c.valid);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.code_point, c.code_point);
  }
}

TEST(Utf8, DecodesTheCharacterBeforeAPosition) {
  struct Case {
    int line;
    std::string bytes;
    std::size_t end;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {__LINE__, "A", 1, 0x41, 1, true},
      {__LINE__, "\xC3\xA9" "b", 2, 0xE9, 2, true},
      {__LINE__, "ab\xE3\x80\x80", 5, 0x3000, 3, true},
      {__LINE__, "a\xF0\x9F\x98\x80", 5, 0x1F600, 4, true},
      // A continuation byte without a lead, one too many, and a truncated character.
      {__LINE__, "\x80", 1, 0, 1, false},
      {__LINE__, "x\xC2\xA0\x80", 4, 0, 1, false},
      {__LINE__, "\xE2\x80", 2, 0, 2, false},
      {__LINE__, "\xF0\x9F\x98", 3, 0, 3, false},
      // A surrogate, and a look back of five continuation bytes.
      {__LINE__, "\xED\xA0\x80", 3, 0, 1, false},
      {__LINE__, "\x80\x80\x80\x80\x80", 5, 0, 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    Utf8Step step = decode_before(c.bytes, c.end);
    EXPECT_EQ(step.valid, c.valid);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.code_point, c.code_point);
  }
}

TEST(Utf8, ValidatesAndReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    int line;
    std::string bytes;
    std::string lossy;  // equal to `bytes` exactly when they are valid
  };
  const std::string r = kReplacement;
  // clang-format off
  const Case cases[] = {
      {__LINE__, "", ""},
      {__LINE__, "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {__LINE__, "a\xE2\x80" "b", "a" + r + "b"},
      {__LINE__, "\xF0\x9F\x98", r},
      {__LINE__, "\xF0\x9F\x98\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},
      {__LINE__, "\xC0\x80", r + r},
      {__LINE__, "\xE0\x80\x80", r + r + r},
      {__LINE__, "\xED\xA0\x80", r + r + r},
      {__LINE__, "\xF4\x90\x80\x80", r + r + r + r},
      {__LINE__, "\xFF\xFE", r + r},
      {__LINE__, "x\x80\x80y", "x" + r + r + "y"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(decode_lossy(c.bytes), c.lossy);
    EXPECT_EQ(is_valid(c.bytes), c.lossy == c.bytes);
    EXPECT_TRUE(is_valid(decode_lossy(c.bytes)));
  }
}

TEST(Utf8, CompleteLengthLeavesOutOnlyACharacterThatMoreBytesCouldFinish) {
  struct Case {
    int line;
    std::string bytes;
    std::size_t complete;
  };
  // clang-format off
  const Case cases[] = {
      {__LINE__, "", 0},
      {__LINE__, "abc", 3},
      {__LINE__, "a\xC3", 1},
      {__LINE__, "a\xC3\xA9", 3},
      {__LINE__, "a\xE2\x82", 1},
      {__LINE__, "a\xE2\x82\xAC", 4},
      {__LINE__, "\xF0\x9F\x98", 0},
      {__LINE__, "\xF0\x9F\x98\x80", 4},
      // Ill-formed bytes are left in, for `is_valid` to refuse.
      {__LINE__, "a\x80\x80\x80\x80", 5},
      {__LINE__, "a\xFF", 2},
      {__LINE__, "\xC3\xA9\xA9", 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(complete_length(c.bytes), c.complete);
  }
}

TEST(Utf8, WhiteSpaceIsTheUnicodeWhiteSpaceProperty) {
  const char32_t white_space[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                                  0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white_space) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(is_whitespace(c));
  }
  // Neighbours, control and format characters that other definitions count as space,
  // a surrogate, and values past the last code point.
  const char32_t other[] = {0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,     0xA1,     0x180E,
                            0x1FFF, 0x200B, 0x2060, 0x3001, 0xD800, 0xFEFF, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  for (char32_t c : other) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_FALSE(is_whitespace(c));
  }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAndStopsAtIllFormedBytes) {
  struct Case {
    int line;
    std::string text;
    std::string trimmed;
    std::string trailing_trimmed;
  };
  const Case cases[] = {
      {__LINE__, "", "", ""},
      {__LINE__, " \t\xC2\xA0x y\xE3\x80\x80\n", "x y", " \t\xC2\xA0x y"},
      {__LINE__, "\v\f\xC2\x85x\xE2\x80\xA8\xE2\x80\xA9", "x", "\v\f\xC2\x85x"},
      {__LINE__, " \xE1\x9A\x80 ", "", ""},
      // Not white space: U+200B, U+180E, U+FEFF, U+001C.
      {__LINE__, "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
      {__LINE__, "\xE1\xA0\x8Ex\xEF\xBB\xBF", "\xE1\xA0\x8Ex\xEF\xBB\xBF", "\xE1\xA0\x8Ex\xEF\xBB\xBF"},
      {__LINE__, "\x1Cx\x1C", "\x1Cx\x1C", "\x1Cx\x1C"},
      // Ill-formed bytes stop the trim: a stray continuation byte that would end a
      // white-space character, a truncated one, and an extra continuation byte.
      {__LINE__, "x\xA0 ", "x\xA0", "x\xA0"},
      {__LINE__, " \x85x", "\x85x", " \x85x"},
      {__LINE__, "x \xE3\x80", "x \xE3\x80", "x \xE3\x80"},
      {__LINE__, "x\xC2\xA0\x80", "x\xC2\xA0\x80", "x\xC2\xA0\x80"},
      {__LINE__, "x\xE2\x80\x80\x80", "x\xE2\x80\x80\x80", "x\xE2\x80\x80\x80"},
      {__LINE__, "\xE3\x80\x80\xE3\x80\x80", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    EXPECT_EQ(trim_whitespace(c.text), c.trimmed);
    EXPECT_EQ(trim_trailing_whitespace(c.text), c.trailing_trimmed);
  }
}

}  // namespace
}  // namespace drux::utf8
