#pragma once
/// Reading command schemas from TOML. The readers take a parsed toml++ value and
/// either yield the whole record or fail as a whole; a failure says why through the
/// `TomlPlace` of the value, where one is given. Keys compare byte for byte;
/// unknown keys are skipped without looking at their values, and noted. A record
/// written as a table may also be written as an array of its fields in declaration
/// order, and a date-time stands for a table whose one key no record has. The
/// reader recurses once per nested schema and fails past `kMaxTomlNesting` of them.

#include <optional>

#include <toml++/toml.h>

#include "schema/schema.hpp"
#include "schema/toml_record.hpp"

namespace drux {

/// Reads the table of command schemas (the value of `function_schemas`). Names are
/// kept exactly as written; the first unreadable schema fails the whole table.
std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value);
/// The same for the value that stands at `at`; why it does not fit, the keys
/// skipped as unknown and, when it fits, the names that are not lower case (which
/// `SchemaRegistry::get` never finds) go to the report of `at`.
std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value, const TomlPlace& at);
/// Reads one schema, given as a table or as an array of its fields in declaration order.
std::optional<FunctionSchema> deserialize_function_schema(const toml::node& value);
/// Reads positional bounds, given as a table or as the array [min, max].
std::optional<PositionalSpec> deserialize_positional_spec(const toml::node& value);
/// Reads a list type, given by its name or as a table with `type` and `n`.
std::optional<ListType> deserialize_list_type(const toml::node& value);
/// Reads a compound keyword entry, given as a table or as the array [name, headers, list_type].
std::optional<CompoundListKeyword> deserialize_compound_list_keyword(const toml::node& value);

}  // namespace drux
