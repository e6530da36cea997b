#pragma once
/// The TOML form of command schemas. The readers take a parsed toml++ value and
/// either yield the whole record or fail as a whole: a failure carries nothing,
/// since no caller ever shows it. Keys compare byte for byte; unknown keys are
/// skipped without looking at their values. The writers produce text and never
/// throw; they fail only for values that TOML cannot hold: bytes that are not UTF-8,
/// positional counts above the largest TOML integer (2^63 - 1), and tables nested
/// deeper than `kMaxTomlNesting`, which `parse_toml_document` would refuse. All of
/// them recurse once per level of nesting: the writers fail past that bound, and the
/// schema reader fails past `kMaxTomlNesting` nested schemas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "schema/schema.hpp"
#include "schema/toml_document.hpp"

namespace drux {

/// Reads the table of command schemas (the value of `function_schemas`). Names are
/// kept exactly as written; the first unreadable schema fails the whole table.
std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value);
/// Reads one schema, given as a table or as an array of its fields in declaration order.
std::optional<FunctionSchema> deserialize_function_schema(const toml::node& value);
/// Reads positional bounds, given as a table or as the array [min, max].
std::optional<PositionalSpec> deserialize_positional_spec(const toml::node& value);
/// Reads a list type, given by its name or as a table with `type` and `n`.
std::optional<ListType> deserialize_list_type(const toml::node& value);
/// Reads a compound keyword entry, given as a table or as the array [name, headers, list_type].
std::optional<CompoundListKeyword> deserialize_compound_list_keyword(const toml::node& value);

/// A written TOML document, or the reason it could not be written.
struct TomlWriteResult {
  std::optional<std::string> text;
  std::string error;
};

/// Writes `registry` as the document holding it under the top-level key `key`: one
/// group of tables per schema, sorted by command name; an empty registry is the
/// header `[key]` alone.
TomlWriteResult write_schema_registry(const SchemaRegistry& registry, std::string_view key);
/// Writes `schema` as the table at `path` (a list of keys), followed by the tables
/// of its maps, each table preceded by an empty line unless it starts the text.
TomlWriteResult write_function_schema(const FunctionSchema& schema, const std::vector<std::string>& path);
/// Writes a whole document in the pretty layout: every table in document form with
/// its keys sorted, and arrays of two or more elements one element per line.
TomlWriteResult write_pretty_toml(const toml::table& document);

}  // namespace drux
