#pragma once
/// The configuration of the current directory. Loading it never fails: an unusable
/// source is skipped without a message, finally falling back to the defaults. A
/// source is read whole or not at all.

#include <cstdint>
#include <filesystem>
#include <optional>

#include <toml++/toml.h>

#include "formatter/layout_settings.hpp"
#include "schema/schema.hpp"

namespace drux {

/// The formatter's layout settings, as the configuration fills them, and the user's
/// schemas. The fields in declaration order: `indent_style`, `indent_width`,
/// `line_width`, `source_vertical_list_threshold`, `function_schemas`.
struct Config : LayoutSettings {
  SchemaRegistry function_schemas;

  /// Reads the record from a table of its keys, or from an array of its fields in
  /// declaration order. Unknown keys are skipped; any value that does not fit fails
  /// the whole record.
  static std::optional<Config> deserialize(const toml::node& value);

  /// The configuration of the current directory (`.druxrc`, else `[tool.drux]` of
  /// `pyproject.toml`, else the defaults), with the user's schemas laid over the
  /// compiled-in table.
  static Config discover();
  /// The same, with both files looked for in `directory` instead.
  static Config discover(const std::filesystem::path& directory);

  friend bool operator==(const Config&, const Config&) = default;
};

/// Reads an indentation style: "space" or "tab", or a table whose one key is one of
/// those words with an empty table or empty array as its value.
std::optional<IndentStyle> deserialize_indent_style(const toml::node& value);

}  // namespace drux
