// libFuzzer target: formatting any text with the compiled-in schemas, at a few
// layout settings, never crashes, never trips a sanitizer and always ends.

#include <cstddef>
#include <cstdint>
#include <string>

#include "builtin_schemas/builtin_schemas.hpp"
#include "formatter/formatter.hpp"
#include "parser/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const drux::SchemaRegistry registry{drux::builtin_schemas()};
  if (size == 0) return 0;
  // The first byte picks the settings, so narrow widths and tabs are reached too.
  std::uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  drux::SyntaxTree tree = drux::parse_text(text);
  drux::Formatter formatter;
  formatter.registry = &registry;
  formatter.line_width = (pick & 0x3) == 0 ? 100 : 8 + (pick & 0x3F);
  formatter.indent_width = (pick >> 6) & 0x3;
  formatter.indent_style = (pick & 0x40) != 0 ? drux::IndentStyle::tab : drux::IndentStyle::space;
  formatter.source_vertical_list_threshold = static_cast<std::int64_t>(pick % 5) - 1;
  std::string output = std::move(formatter).format(tree.root());
  (void)output;
  return 0;
}
