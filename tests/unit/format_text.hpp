#pragma once
// Shared by the formatter tests that format whole texts.

#include <string>
#include <string_view>

#include "formatter/formatter.hpp"
#include "formatter/line_ends.hpp"
#include "parser/parser.hpp"
#include "schema/schema.hpp"

namespace drux::testing {

/// `text` parsed and formatted in one pass with `settings` by the schemas of `registry`.
inline std::string format_text(std::string_view text, const LayoutSettings& settings, const SchemaRegistry& registry) {
  SyntaxTree tree = parse_text(std::string(text));
  return Formatter(registry, settings).format(tree.root());
}

/// `text` formatted with `settings` by the schemas of `registry` as the driver formats
/// a file: as its LF twin when every line feed follows a carriage return, pass after
/// pass until a pass keeps its input.
inline std::string format_text_to_fixed_point(std::string_view text, const LayoutSettings& settings,
                                              const SchemaRegistry& registry) {
  return format_file(FileText(std::string(text)), registry, settings);
}

/// `text` formatted in one pass as the driver reads a file: as its LF twin when every
/// line feed follows a carriage return, with the carriage returns put back.
inline std::string format_text_as_file(std::string_view text, const LayoutSettings& settings,
                                       const SchemaRegistry& registry) {
  const FileText file{std::string(text)};
  return file.with_file_line_ends(Formatter(registry, settings).format(file.root()));
}

/// `text` formatted with `settings` and no schemas.
inline std::string format_text(std::string_view text, const LayoutSettings& settings = {}) {
  const SchemaRegistry empty;
  return format_text(text, settings, empty);
}

/// `text` with a carriage return put before every line feed.
inline std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace drux::testing
