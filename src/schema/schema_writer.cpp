/*
 * Writes command schemas as TOML text through a `TomlEmitter`, whose `finish` yields the result.
 * `write_schema` writes a schema's own table (header, then its key lines), then its
 * `list_keyword_types` table, then its `modes` and `subparsers` maps through `write_schema_map`,
 * which calls `write_schema` again for each entry. One `path` vector is shared down the recursion
 * and always names the header being written. Each function pushes onto it before a nested table
 * and gives it back to its caller as it found it.
 */
#include "schema/schema_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace drux {
namespace {

// The return after the switch covers a value outside the listed kinds, which is then written as
// "packed".
std::string_view list_type_name(ListType::Kind kind) {
  switch (kind) {
    case ListType::Kind::packed: return "packed";
    case ListType::Kind::path: return "path";
    case ListType::Kind::command_argv: return "command_argv";
    case ListType::Kind::n_per_line: return "n_per_line";
    case ListType::Kind::condition: return "condition";
  }
  return "packed";
}

// Only `n_per_line` carries a count, so it alone becomes an inline table; every other kind is
// written as its name string.
void append_list_type(TomlEmitter& emitter, ListType type) {
  if (type.kind == ListType::Kind::n_per_line) {
    emitter.append_raw("{ type = \"n_per_line\", n = " + std::to_string(type.n) + " }");
    return;
  }
  emitter.append_string(list_type_name(type.kind));
}

// Gathers pointers to the entries, not copies, and sorts them by key, so the output order does not
// follow the map's own iteration order.
template <typename Map>
auto sorted_entries(const Map& map) {
  std::vector<const std::remove_cvref_t<decltype(*map.begin())>*> entries;
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  return entries;
}

void write_schema(TomlEmitter& emitter, const FunctionSchema& schema, std::vector<std::string>& path);

/// A map of schemas: one table group per entry, sorted by name; an empty map is its
/// header alone.
template <typename Map>
void write_schema_map(TomlEmitter& emitter, const Map& map, std::vector<std::string>& path) {
  // An empty map still writes its header, so its key stays in the document as an empty table.
  if (map.empty()) {
    emitter.header(path);
    return;
  }
  for (const auto* entry : sorted_entries(map)) {
    // The name is pushed before the nested schema and popped after it, so the next entry starts
    // from the same path.
    path.push_back(entry->first);
    write_schema(emitter, entry->second, path);
    path.pop_back();
  }
}

/// The deepest table or array inside the lines of a schema's own table: the header
/// word lists of a compound keyword, in their entry, in the keyword array.
constexpr std::size_t kSchemaLineNesting = 4;

void write_schema(TomlEmitter& emitter, const FunctionSchema& schema, std::vector<std::string>& path) {
  // Its header path is the depth of the schema's table; modes and subparsers nest
  // further, and a document that deep could not be read back.
  if (path.size() + kSchemaLineNesting > kMaxTomlNesting) {
    emitter.fail(kTomlTooDeep);
    return;
  }
  emitter.header(path);
  if (schema.positional) {
    // TOML integers are signed 64-bit values.
    constexpr std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Both bounds are checked: a `max` of 2^63 fails even when `min` is 0.
    if (schema.positional->min > largest || schema.positional->max > largest)
      emitter.fail("positional count is out of range for a TOML integer");
    emitter.begin_line("positional");
    emitter.append_raw("{ min = " + std::to_string(schema.positional->min) +
                       ", max = " + std::to_string(schema.positional->max) + " }");
    emitter.end_line();
  }
  emitter.begin_line("no_break_first_argument");
  emitter.append_raw(schema.no_break_first_argument ? "true" : "false");
  emitter.end_line();
  auto list_line = [&](std::string_view key, const std::vector<std::string>& words) {
    emitter.begin_line(key);
    emitter.append_string_list(words);
    emitter.end_line();
  };
  list_line("simple_keywords", schema.simple_keywords);
  list_line("options", schema.options);
  list_line("one_value_keywords", schema.one_value_keywords);
  list_line("multi_value_keywords", schema.multi_value_keywords);
  emitter.begin_line("default_list_type");
  append_list_type(emitter, schema.default_list_type);
  emitter.end_line();
  emitter.begin_line("compound_list_keywords");
  emitter.append_raw("[");
  for (std::size_t i = 0; i < schema.compound_list_keywords.size(); ++i) {
    const CompoundListKeyword& keyword = schema.compound_list_keywords[i];
    if (i > 0) emitter.append_raw(", ");
    emitter.append_raw("{ name = ");
    emitter.append_string(keyword.name);
    emitter.append_raw(", headers = [");
    for (std::size_t h = 0; h < keyword.headers.size(); ++h) {
      if (h > 0) emitter.append_raw(", ");
      emitter.append_string_list(keyword.headers[h]);
    }
    emitter.append_raw("], list_type = ");
    append_list_type(emitter, keyword.list_type);
    emitter.append_raw(" }");
  }
  emitter.append_raw("]");
  emitter.end_line();
  list_line("path_keywords", schema.path_keywords);

  // This table is written even when it has no entries, as its header alone.
  path.push_back("list_keyword_types");
  emitter.header(path);
  for (const auto* entry : sorted_entries(schema.list_keyword_types)) {
    emitter.begin_line(entry->first);
    append_list_type(emitter, entry->second);
    emitter.end_line();
  }
  // The last slot is replaced instead of pushed again, so the nested maps sit one key below the
  // schema; the `pop_back` below gives the caller back its path.
  path.back() = "modes";
  write_schema_map(emitter, schema.modes, path);
  path.back() = "subparsers";
  write_schema_map(emitter, schema.subparsers, path);
  path.pop_back();
}

}  // namespace

TomlWriteResult write_function_schema(const FunctionSchema& schema, const std::vector<std::string>& path) {
  TomlEmitter emitter;
  // `write_schema` pushes and pops on the path it is given, so it works on a copy of the caller's
  // const path.
  std::vector<std::string> mutable_path = path;
  write_schema(emitter, schema, mutable_path);
  return std::move(emitter).finish();
}

TomlWriteResult write_schema_registry(const SchemaRegistry& registry, std::string_view key) {
  TomlEmitter emitter;
  // Every schema of the registry then has its table at `[key.name]`; a path of 1 leaves room for
  // 127 levels below it.
  std::vector<std::string> path{std::string(key)};
  write_schema_map(emitter, registry.schemas, path);
  return std::move(emitter).finish();
}

}  // namespace drux
