#include "config/config.hpp"

#include <string>
#include <utility>

#include "builtin_schemas/builtin_schemas.hpp"
#include "io/file_io.hpp"
#include "schema/schema_reader.hpp"
#include "schema/toml_document.hpp"
#include "schema/toml_record.hpp"

namespace drux {
namespace {

bool is_empty_container(const toml::node& value) {
  if (const toml::table* table = value.as_table()) return table->empty();
  if (const toml::array* array = value.as_array()) return array->empty();
  return false;
}

/// The fields of the record in declaration order, which the array form follows.
constexpr TomlField<Config> kConfigFields[] = {
    {"indent_style", [](const toml::node& value,
                        Config& config) { return store(deserialize_indent_style(value), config.indent_style); }},
    {"indent_width", [](const toml::node& value, Config& config) { return read_count(value, config.indent_width); }},
    {"line_width", [](const toml::node& value, Config& config) { return read_count(value, config.line_width); }},
    {"source_vertical_list_threshold",
     [](const toml::node& value, Config& config) {
       const auto* integer = value.as_integer();
       if (integer != nullptr) config.source_vertical_list_threshold = integer->get();
       return integer != nullptr;
     }},
    {"function_schemas",
     [](const toml::node& value, Config& config) {
       return store(deserialize_schema_registry(value), config.function_schemas);
     }},
};

/// The TOML document in the file at `path`, or nothing when no file stands there,
/// it cannot be read, it is not a regular file or larger than a configuration file
/// may be, or it is not UTF-8 or not a usable TOML document (nested too deep among
/// other things).
std::optional<toml::table> read_config_document(const std::filesystem::path& path) {
  if (!path_exists(path.string())) return std::nullopt;
  // Only a regular file of a sane size: a FIFO would hang the run, a device feed it forever.
  auto read = read_config_file(path.string());
  if (!read) return std::nullopt;
  return parse_toml_document(read->text);
}

std::optional<Config> read_druxrc(const std::filesystem::path& path) {
  std::optional<toml::table> document = read_config_document(path);
  if (!document) return std::nullopt;
  return Config::deserialize(*document);
}

std::optional<Config> read_pyproject(const std::filesystem::path& path) {
  std::optional<toml::table> document = read_config_document(path);
  if (!document) return std::nullopt;
  // A missing `tool` table or `drux` entry reads as an empty table.
  const toml::table* tool = document->get_as<toml::table>("tool");
  const toml::node* drux = tool != nullptr ? tool->get("drux") : nullptr;
  if (drux == nullptr) return Config::deserialize(toml::table{});
  return Config::deserialize(*drux);
}

}  // namespace

std::optional<IndentStyle> deserialize_indent_style(const toml::node& value) {
  std::string_view name;
  if (const auto* text = value.as_string()) {
    name = text->get();
  } else if (const toml::table* table = value.as_table()) {
    if (table->size() != 1) return std::nullopt;
    const auto entry = *table->begin();
    if (!is_empty_container(entry.second)) return std::nullopt;
    name = entry.first.str();
  } else {
    return std::nullopt;
  }
  if (name == "space") return IndentStyle::space;
  if (name == "tab") return IndentStyle::tab;
  return std::nullopt;
}

std::optional<Config> Config::deserialize(const toml::node& value) {
  Config config;
  bool read = false;
  if (const toml::array* array = value.as_array())
    read = read_record_array(*array, kConfigFields, config);
  else if (const toml::table* table = value.as_table())
    read = read_record_table(*table, kConfigFields, config);
  if (!read) return std::nullopt;
  return config;
}

Config Config::discover() { return discover(std::filesystem::path()); }

Config Config::discover(const std::filesystem::path& directory) {
  std::optional<Config> config = read_druxrc(directory / ".druxrc");
  if (!config) config = read_pyproject(directory / "pyproject.toml");
  if (!config) config.emplace();
  // The compiled-in table is built only now that a source has been chosen, and the
  // user's entries replace its entries of the same name whole.
  SchemaRegistry builtin{builtin_schemas()};
  config->function_schemas = SchemaRegistry::merge(std::move(builtin), std::move(config->function_schemas));
  return std::move(*config);
}

}  // namespace drux
