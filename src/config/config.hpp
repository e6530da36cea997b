#pragma once
/// The configuration of the current directory. Loading it never fails: an unusable
/// source is skipped, finally falling back to the defaults. A source is read whole
/// or not at all, and no other directory's file is ever read for settings. Nothing
/// here prints: discovery returns what it has to say about the files it looked at
/// (why a file was skipped, which keys were ignored or can never take effect, a
/// configuration of a parent directory left unused) beside the configuration, and
/// the driver prints it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <toml++/toml.h>

#include "formatter/layout_settings.hpp"
#include "io/file_io.hpp"
#include "schema/schema.hpp"
#include "schema/toml_record.hpp"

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
  /// The same for the value that stands at `at`; why it does not fit and the keys
  /// skipped as unknown go to the report of `at`.
  static std::optional<Config> deserialize(const toml::node& value, const TomlPlace& at);

  /// The configuration of the current directory (`.druxrc`, else `[tool.drux]` of
  /// `pyproject.toml`, else the defaults), with the user's schemas laid over the
  /// compiled-in table.
  static Config discover();
  /// The same, with both files looked for in `directory` instead.
  static Config discover(const std::filesystem::path& directory);

  friend bool operator==(const Config&, const Config&) = default;
};

/// A configuration file that exists and that discovery skipped. A link that leads
/// nowhere (dangling, or a loop) is a file that the user made, and is skipped with
/// the system error.
struct SkippedConfigFile {
  /// The path as discovery looked it up: ".druxrc" or "pyproject.toml" in the
  /// current directory.
  std::string path;
  /// Why: the file could not be read, or the reason its text cannot be used (the
  /// TOML error and where, or the dotted key and what its value must be).
  std::variant<IoError, std::string> reason;

  friend bool operator==(const SkippedConfigFile&, const SkippedConfigFile&) = default;
};

/// What discovery has to say about the configuration files. A file that is absent
/// is not mentioned, and neither is a `pyproject.toml` without a `tool.drux` entry.
struct ConfigNotes {
  /// The files skipped, in the order they were looked at.
  std::vector<SkippedConfigFile> skipped;
  /// The file that the configuration was read from; empty for the defaults, which a
  /// `pyproject.toml` without a `tool.drux` entry also gives.
  std::string used;
  /// The keys of `used` that name no setting, dotted from the file's top
  /// (`tool.drux.` first in `pyproject.toml`), in the order they were met; their
  /// values were skipped.
  std::vector<std::string> unknown_keys;
  /// The keys of `used`'s schemas whose names are not lower case, dotted in the
  /// same way, in document order: a lookup by command name never finds them.
  std::vector<std::string> unlowered_schema_keys;
  /// True when `.druxrc` was used while the `pyproject.toml` beside it is readable
  /// TOML holding a `tool.drux` entry, which is then left unread.
  bool pyproject_hidden = false;
  /// When the defaults were used and no file was skipped: the configuration file of
  /// the nearest parent directory that holds one, relative to the directory looked
  /// in ("../.druxrc", "../../pyproject.toml"); empty when no parent does. It is
  /// only named, never read for settings.
  std::string parent_config;

  friend bool operator==(const ConfigNotes&, const ConfigNotes&) = default;
};

/// The configuration that discovery settled on, and what it has to say.
struct DiscoveredConfig {
  Config config;
  ConfigNotes notes;
};

/// `Config::discover` of `directory` (the current directory when empty), with its
/// notes.
DiscoveredConfig discover_config(const std::filesystem::path& directory = {});

/// Reads the configuration that the text of a `.druxrc` file holds, as discovery
/// reads the file, without the compiled-in schemas. When the text cannot be used,
/// nothing, with why in `report`; the keys skipped as unknown go there as well.
std::optional<Config> read_druxrc_text(std::string_view text, TomlReadReport& report);

/// True when the file at `path` is a readable TOML document (read as a configuration
/// file is: only a regular file of at most `kMaxConfigFileSize` bytes, never waited
/// on) that holds a `tool.drux` entry, as a `pyproject.toml` configuring drux does.
bool holds_drux_entry(const std::string& path);

/// Reads an indentation style: "space" or "tab", or a table whose one key is one of
/// those words with an empty table or empty array as its value.
std::optional<IndentStyle> deserialize_indent_style(const toml::node& value);

}  // namespace drux
