#pragma once
// Shared by the formatter tests that format whole texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "formatter/formatter.hpp"
#include "parser/parser.hpp"
#include "schema/schema.hpp"

namespace drux::testing {

/// The layout settings of one formatting run; the defaults are the formatter's.
struct FormatSettings {
  std::uint64_t line_width = 100;
  std::uint64_t indent_width = 4;
  std::int64_t threshold = 3;
  IndentStyle indent_style = IndentStyle::space;
};

/// `text` parsed and formatted with `settings` by the schemas of `registry`.
inline std::string format_text(std::string_view text, const FormatSettings& settings,
                               const SchemaRegistry& registry) {
  SyntaxTree tree = parse_text(std::string(text));
  Formatter formatter;
  formatter.registry = &registry;
  formatter.line_width = settings.line_width;
  formatter.indent_width = settings.indent_width;
  formatter.source_vertical_list_threshold = settings.threshold;
  formatter.indent_style = settings.indent_style;
  return std::move(formatter).format(tree.root());
}

/// `text` formatted with `settings` by the schemas of `registry`, pass after pass until
/// a pass keeps its input, as the driver formats a file.
inline std::string format_text_to_fixed_point(std::string_view text, const FormatSettings& settings,
                                              const SchemaRegistry& registry) {
  SyntaxTree tree = parse_text(std::string(text));
  Formatter formatter;
  formatter.registry = &registry;
  formatter.line_width = settings.line_width;
  formatter.indent_width = settings.indent_width;
  formatter.source_vertical_list_threshold = settings.threshold;
  formatter.indent_style = settings.indent_style;
  return format_to_fixed_point(formatter, tree.root());
}

/// `text` formatted with `settings` and no schemas.
inline std::string format_text(std::string_view text, const FormatSettings& settings = {}) {
  const SchemaRegistry empty;
  return format_text(text, settings, empty);
}

}  // namespace drux::testing
