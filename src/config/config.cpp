#include "config/config.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "builtin_schemas/builtin_schemas.hpp"
#include "schema/schema_reader.hpp"
#include "schema/toml_document.hpp"

namespace drux {
namespace {

constexpr const char* kDruxrc = ".druxrc";
constexpr const char* kPyproject = "pyproject.toml";

bool is_empty_container(const toml::node& value) {
  if (const toml::table* table = value.as_table()) return table->empty();
  if (const toml::array* array = value.as_array()) return array->empty();
  return false;
}

bool read_indent_style(const toml::node& value, IndentStyle& out, const TomlPlace& at) {
  std::string_view name;
  bool named = false;
  if (const auto* text = value.as_string()) {
    name = text->get();
    named = true;
  } else if (const toml::table* table = value.as_table(); table != nullptr && table->size() == 1) {
    const auto entry = *table->begin();
    name = entry.first.str();
    named = is_empty_container(entry.second);
  }
  if (named && name == "space") {
    out = IndentStyle::space;
  } else if (named && name == "tab") {
    out = IndentStyle::tab;
  } else {
    return at.fail(R"(must be "space" or "tab", or a table whose one key is space or tab, set to {} or [])");
  }
  return true;
}

/// The fields of the record in declaration order, which the array form follows.
constexpr TomlField<Config> kConfigFields[] = {
    {"indent_style", [](const toml::node& value, Config& config,
                        const TomlPlace& at) { return read_indent_style(value, config.indent_style, at); }},
    {"indent_width", [](const toml::node& value, Config& config,
                        const TomlPlace& at) { return read_count(value, config.indent_width, at); }},
    {"line_width", [](const toml::node& value, Config& config,
                      const TomlPlace& at) { return read_count(value, config.line_width, at); }},
    {"source_vertical_list_threshold",
     [](const toml::node& value, Config& config, const TomlPlace& at) {
       const auto* integer = value.as_integer();
       if (integer == nullptr) return at.fail("must be an integer");
       config.source_vertical_list_threshold = integer->get();
       return true;
     }},
    {"function_schemas",
     [](const toml::node& value, Config& config, const TomlPlace& at) {
       return store(deserialize_schema_registry(value, at), config.function_schemas);
     }},
};

/// The TOML document in the file at `path`, which exists, or why it is skipped: it
/// cannot be read, it is not a regular file or larger than a configuration file may
/// be, or it is not UTF-8 or not a usable TOML document (nested too deep among other
/// things).
Result<toml::table, std::variant<IoError, std::string>> read_config_document(const std::string& path) {
  // Only a regular file of a sane size: a FIFO would hang the run, a device feed it forever.
  auto read = read_config_file(path);
  if (!read) return Unexpected(std::move(read).error());
  auto parsed = parse_toml_document(read->text);
  if (!parsed) return Unexpected(std::move(parsed).error());
  return std::move(*parsed);
}

std::optional<Config> read_druxrc(const toml::table& document, TomlReadReport& report) {
  return Config::deserialize(document, TomlPlace(report));
}

/// The `tool.drux` entry of a `pyproject.toml` document, if it has one.
const toml::node* drux_entry(const toml::table& document) {
  const toml::table* tool = document.get_as<toml::table>("tool");
  return tool != nullptr ? tool->get("drux") : nullptr;
}

std::optional<Config> read_pyproject(const toml::table& document, TomlReadReport& report) {
  // A missing `tool` table or `drux` entry reads as an empty table.
  const toml::node* drux = drux_entry(document);
  if (drux == nullptr) return Config{};
  TomlPlace top(report);
  TomlPlace tool_place = top.key("tool");
  return Config::deserialize(*drux, tool_place.key("drux"));
}

/// One configuration file that discovery looks for.
struct Source {
  const char* name;
  /// Reads the configuration that the file's document holds.
  std::optional<Config> (*read)(const toml::table& document, TomlReadReport& report);
  /// False for a document that holds no settings of drux, and so gives the defaults.
  bool (*configures)(const toml::table& document);
};

constexpr Source kDruxrcSource{kDruxrc, read_druxrc, [](const toml::table&) { return true; }};
constexpr Source kPyprojectSource{kPyproject, read_pyproject,
                                  [](const toml::table& document) { return drux_entry(document) != nullptr; }};

/// Reads the configuration file `source` of `directory`, when something stands
/// there. A file that is skipped is noted in `notes`; one that is used, with its
/// unknown keys and the schema names that can never be found. A file that holds no
/// settings gives the defaults and is not noted as used.
std::optional<Config> read_source(const std::filesystem::path& directory, const Source& source, ConfigNotes& notes) {
  std::string path = (directory / source.name).string();
  if (!entry_exists(path)) return std::nullopt;
  auto document = read_config_document(path);
  if (!document) {
    notes.skipped.push_back(SkippedConfigFile{std::move(path), std::move(document).error()});
    return std::nullopt;
  }
  TomlReadReport report;
  std::optional<Config> config = source.read(*document, report);
  if (!config) {
    notes.skipped.push_back(SkippedConfigFile{std::move(path), std::move(report.failure)});
    return std::nullopt;
  }
  if (!source.configures(*document)) return config;
  notes.used = std::move(path);
  notes.unknown_keys = std::move(report.unknown_keys);
  notes.unlowered_schema_keys = std::move(report.unlowered_keys);
  return config;
}

/// The configuration file of the nearest directory above `directory` that holds
/// one, as a path through ".." from `directory`; empty when none up to the root
/// does. Only fixed names are looked up, and only a `pyproject.toml` is read, by
/// the bounded reader of configuration files.
std::string nearest_parent_config(const std::filesystem::path& directory) {
  for (std::filesystem::path up = directory / "..";; up /= "..") {
    if (entry_exists((up / kDruxrc).string())) return (up / kDruxrc).string();
    if (holds_drux_entry((up / kPyproject).string())) return (up / kPyproject).string();
    // The root is its own parent. A directory that cannot be looked at ends the
    // walk too, as does a path grown too long to be looked up.
    std::error_code error;
    if (std::filesystem::equivalent(up, up / "..", error) || error) return {};
  }
}

}  // namespace

std::optional<IndentStyle> deserialize_indent_style(const toml::node& value) {
  TomlReadReport report;
  IndentStyle style{};
  if (!read_indent_style(value, style, TomlPlace(report))) return std::nullopt;
  return style;
}

std::optional<Config> Config::deserialize(const toml::node& value) {
  TomlReadReport report;
  return deserialize(value, TomlPlace(report));
}

std::optional<Config> Config::deserialize(const toml::node& value, const TomlPlace& at) {
  Config config;
  bool read = false;
  if (const toml::array* array = value.as_array())
    read = read_record_array(*array, kConfigFields, config, at);
  else if (const toml::table* table = value.as_table())
    read = read_record_table(*table, kConfigFields, config, at);
  else
    read = at.fail(kTableOrFieldArray);
  if (!read) return std::nullopt;
  return config;
}

std::optional<Config> read_druxrc_text(std::string_view text, TomlReadReport& report) {
  auto document = parse_toml_document(text);
  if (!document) {
    report.failure = std::move(document).error();
    return std::nullopt;
  }
  return read_druxrc(*document, report);
}

Config Config::discover() { return discover_config().config; }

Config Config::discover(const std::filesystem::path& directory) { return discover_config(directory).config; }

bool holds_drux_entry(const std::string& path) {
  auto read = read_config_file(path);
  if (!read) return false;
  // The key `drux` stands in the text as it is, or as a quoted key with an escape: a
  // text with neither cannot hold the entry, and is not parsed.
  const std::string& text = read->text;
  if (text.find("drux") == std::string::npos && text.find("\\u") == std::string::npos &&
      text.find("\\U") == std::string::npos)
    return false;
  auto document = parse_toml_document(text);
  return document && drux_entry(*document) != nullptr;
}

DiscoveredConfig discover_config(const std::filesystem::path& directory) {
  DiscoveredConfig discovered;
  ConfigNotes& notes = discovered.notes;
  std::optional<Config> config = read_source(directory, kDruxrcSource, notes);
  if (config) {
    notes.pyproject_hidden = holds_drux_entry((directory / kPyproject).string());
  } else {
    config = read_source(directory, kPyprojectSource, notes);
  }
  if (!config) config.emplace();
  // A configuration that the user keeps one or more levels up is named, so that a
  // run in a subdirectory does not restyle at the defaults without a word.
  if (notes.used.empty() && notes.skipped.empty()) notes.parent_config = nearest_parent_config(directory);
  // The compiled-in table is built only now that a source has been chosen, and the
  // user's entries replace its entries of the same name whole.
  SchemaRegistry builtin{builtin_schemas()};
  config->function_schemas = SchemaRegistry::merge(std::move(builtin), std::move(config->function_schemas));
  discovered.config = std::move(*config);
  return discovered;
}

}  // namespace drux
