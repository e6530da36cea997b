#pragma once
/// The configuration of the current directory. Loading it never fails: an unusable
/// source is skipped without a message, finally falling back to the defaults.

#include <cstdint>

#include "formatter/formatter.hpp"
#include "schema/schema.hpp"

namespace drux {

struct Config {
  IndentStyle indent_style = IndentStyle::space;
  std::uint64_t indent_width = 4;
  std::uint64_t line_width = 100;
  std::int64_t source_vertical_list_threshold = 3;
  SchemaRegistry function_schemas;

  /// The configuration of the current directory, with the user's schemas laid over
  /// the compiled-in table.
  static Config discover();
};

}  // namespace drux
