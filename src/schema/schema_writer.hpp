#pragma once
/// Writing command schemas as TOML tables, in the form that the schema reader reads
/// back as the same schemas. Writing fails only for values that TOML cannot hold:
/// bytes that are not UTF-8, positional counts above the largest TOML integer
/// (2^63 - 1), and schemas nested so deep that their tables would pass
/// `kMaxTomlNesting`. The writer recurses once per nested schema.

#include <string>
#include <string_view>
#include <vector>

#include "schema/schema.hpp"
#include "schema/toml_writer.hpp"

namespace drux {

/// Writes `registry` as the document holding it under the top-level key `key`: one
/// group of tables per schema, sorted by command name; an empty registry is the
/// header `[key]` alone.
TomlWriteResult write_schema_registry(const SchemaRegistry& registry, std::string_view key);
/// Writes `schema` as the table at `path` (a list of keys), followed by the tables
/// of its maps, each table preceded by an empty line unless it starts the text.
TomlWriteResult write_function_schema(const FunctionSchema& schema, const std::vector<std::string>& path);

}  // namespace drux
