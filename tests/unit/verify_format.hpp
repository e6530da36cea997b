#pragma once
// Formatter cases written one a line, checked by VERIFY_FORMAT in a test of a fixture
// derived from FormatTest:
//
//   VERIFY_FORMAT(expected, input);
//   VERIFY_FORMAT(expected, input, settings_with_width(20));
//
// checks that `input` formats to `expected` in one pass, then that formatting
// `expected` again changes nothing. A failure names the file and line of the case.

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "format_text.hpp"
#include "schema/schema.hpp"

namespace drux::testing {

/// The default settings but a line width of `width`: width rules are tested at
/// small widths.
inline LayoutSettings settings_with_width(std::uint64_t width) { return LayoutSettings{.line_width = width}; }

/// The fixture of formatter cases; a test sets `registry` for cases that need schemas.
class FormatTest : public ::testing::Test {
 protected:
  /// The schemas the cases are formatted with; none unless a test sets them.
  SchemaRegistry registry;

  /// The check behind VERIFY_FORMAT; `file` and `line` are the case's.
  void verify_format(const char* file, int line, std::string_view expected, std::string_view input,
                     const LayoutSettings& settings = {}) const {
    ::testing::ScopedTrace trace(file, line, "the case");
    EXPECT_EQ(format_text(input, settings, registry), expected) << "formatting the input";
    EXPECT_EQ(format_text(expected, settings, registry), expected) << "formatting the expected text again changed it";
  }
};

}  // namespace drux::testing

/// Checks a formatter case, in a test of a fixture derived from FormatTest:
/// VERIFY_FORMAT(expected, input[, settings]).
#define VERIFY_FORMAT(...) verify_format(__FILE__, __LINE__, __VA_ARGS__)
