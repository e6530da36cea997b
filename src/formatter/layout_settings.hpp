#pragma once
/// The layout settings: the four values that shape the formatter's output. The
/// formatter owns the record; the configuration fills it, and every caller that
/// formats (the driver, the tests, the fuzz target, the benchmark) hands it to
/// `format_tree` (formatter.hpp). Header-only, so that filling it links nothing of
/// the formatter.

#include <cstdint>

namespace drux {

/// How one indentation unit is written.
enum class IndentStyle { space, tab };

struct LayoutSettings {
  /// One unit is `indent_width` spaces, or one tab character whatever `indent_width` is.
  IndentStyle indent_style = IndentStyle::space;
  /// Spaces per indentation unit; 0 gives no indentation at all.
  std::uint64_t indent_width = 4;
  /// The line length in bytes that the command layout keeps to where it can.
  std::uint64_t line_width = 100;
  /// The vertical-list rule: a value list whose first values, this many of them (at
  /// least 2), stand on separate source lines is laid out one value per line; 0 lays
  /// out every list so, and a negative value switches the rule off.
  std::int64_t source_vertical_list_threshold = 3;

  friend bool operator==(const LayoutSettings&, const LayoutSettings&) = default;
};

}  // namespace drux
