#include "schema/schema_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schema/toml_document.hpp"
#include "schema/toml_record.hpp"

namespace drux {
namespace {

using Node = toml::node;

bool is_date_time(const toml::node& value) { return value.is_date() || value.is_time() || value.is_date_time(); }

/// Reads a record written as a table, as a date-time (which stands for a table
/// whose one key no record has, so it fills no field), or, where `array_form`
/// allows, as an array of its fields. Anything else fails.
template <typename Record>
bool read_record(const toml::node& value, TomlFields<Record> fields, Record& record, bool array_form) {
  if (const toml::array* array = value.as_array(); array != nullptr && array_form)
    return read_record_array(*array, fields, record);
  if (is_date_time(value)) return read_record_table(toml::table{}, fields, record);
  const toml::table* table = value.as_table();
  return table != nullptr && read_record_table(*table, fields, record);
}

/// The `(value, out)` form of a reader that returns an optional.
template <typename Read>
auto storing(Read read) {
  return [read](const toml::node& value, auto& out) { return store(read(value), out); };
}

bool read_bool(const toml::node& value, bool& out) {
  const auto* boolean = value.as_boolean();
  if (boolean == nullptr) return false;
  out = boolean->get();
  return true;
}

bool read_text(const toml::node& value, std::string& out) {
  const auto* text = value.as_string();
  if (text == nullptr) return false;
  out = text->get();
  return true;
}

/// Reads an array with `read(element, out_element)` for each element. `out` is
/// replaced only when every element is read.
template <typename T, typename Read>
bool read_each(const toml::node& value, std::vector<T>& out, Read&& read) {
  const toml::array* array = value.as_array();
  if (array == nullptr) return false;
  std::vector<T> elements;
  elements.reserve(array->size());
  for (const toml::node& element : *array)
    if (!read(element, elements.emplace_back())) return false;
  out = std::move(elements);
  return true;
}

/// Reads a table with `read(entry, out_value)` for each entry, keys kept in order.
/// `out` is replaced only when every entry is read.
template <typename T, typename Read>
bool read_each(const toml::node& value, OrderedMap<T>& out, Read&& read) {
  const toml::table* table = value.as_table();
  if (table == nullptr) return false;
  OrderedMap<T> map;
  for (auto&& [key, entry] : *table) {
    T element{};
    if (!read(entry, element)) return false;
    map.insert_or_assign(std::string(key.str()), std::move(element));
  }
  out = std::move(map);
  return true;
}

bool read_text_list(const toml::node& value, std::vector<std::string>& out) { return read_each(value, out, read_text); }

bool read_headers(const toml::node& value, std::vector<std::vector<std::string>>& out) {
  return read_each(value, out, read_text_list);
}

bool read_count8(const toml::node& value, std::optional<std::uint8_t>& out) {
  const auto* integer = value.as_integer();
  if (integer == nullptr || integer->get() < 0 || integer->get() > 255) return false;
  out = static_cast<std::uint8_t>(integer->get());
  return true;
}

/// The list type called `name`, with the count `n` where the type takes one.
std::optional<ListType> list_type_named(std::string_view name, std::optional<std::uint8_t> n) {
  if (name == "packed") return ListType::packed();
  if (name == "path") return ListType::path();
  if (name == "command_argv") return ListType::command_argv();
  if (name == "n_per_line" || name == "one_per_line") return ListType::n_per_line(n.value_or(1));
  if (name == "condition") return ListType::condition();
  return std::nullopt;
}

// --- The records and their fields, in declaration order ---

constexpr TomlField<PositionalSpec> kPositionalFields[] = {
    {"min", [](const Node& value, PositionalSpec& bounds) { return read_count(value, bounds.min); }},
    {"max", [](const Node& value, PositionalSpec& bounds) { return read_count(value, bounds.max); }},
};

/// The table form of a list type.
struct ListTypeInput {
  std::string type;
  std::optional<std::uint8_t> n;
};

constexpr TomlField<ListTypeInput> kListTypeFields[] = {
    {"type", [](const Node& value, ListTypeInput& input) { return read_text(value, input.type); }, true},
    {"n", [](const Node& value, ListTypeInput& input) { return read_count8(value, input.n); }},
};

constexpr TomlField<CompoundListKeyword> kCompoundFields[] = {
    {"name", [](const Node& value, CompoundListKeyword& entry) { return read_text(value, entry.name); }, true},
    {"headers", [](const Node& value, CompoundListKeyword& entry) { return read_headers(value, entry.headers); }},
    {"list_type", [](const Node& value,
                     CompoundListKeyword& entry) { return store(deserialize_list_type(value), entry.list_type); }},
};

/// The table form of an entry of `multi_value_keywords`: a keyword with its own
/// list type.
struct TypedKeywordInput {
  std::string name;
  std::optional<ListType> list_type;
  std::optional<std::uint8_t> n;
};

constexpr TomlField<TypedKeywordInput> kTypedKeywordFields[] = {
    {"name", [](const Node& value, TypedKeywordInput& input) { return read_text(value, input.name); }, true},
    {"list_type",
     [](const Node& value, TypedKeywordInput& input) { return store(deserialize_list_type(value), input.list_type); },
     true},
    {"n", [](const Node& value, TypedKeywordInput& input) { return read_count8(value, input.n); }},
};

/// One entry of `multi_value_keywords`: a plain keyword, or a keyword with its own
/// list type (already resolved against the entry's `n`).
struct KeywordEntry {
  std::string name;
  std::optional<ListType> list_type;
};

std::optional<KeywordEntry> read_keyword_entry(const toml::node& value) {
  KeywordEntry entry;
  if (read_text(value, entry.name)) return entry;
  TypedKeywordInput input;
  if (!read_record(value, kTypedKeywordFields, input, false)) return std::nullopt;
  // The entry's own `n` counts only for a list type that takes a count.
  if (input.list_type->kind == ListType::Kind::n_per_line && input.n) input.list_type = ListType::n_per_line(*input.n);
  return KeywordEntry{std::move(input.name), input.list_type};
}

/// A schema as read, before the keyword entries are folded into the record.
struct SchemaInput {
  FunctionSchema schema;
  std::vector<KeywordEntry> keywords;
  /// How many schemas deep this one stands (a command's own schema is level 0).
  std::size_t level = 0;
};

std::optional<FunctionSchema> read_function_schema(const toml::node& value, std::size_t level);

/// Reads a table of schemas nested in the schema `input`.
bool read_nested(const toml::node& value, OrderedMap<FunctionSchema>& out, const SchemaInput& input) {
  return read_each(value, out, [&input](const toml::node& nested, FunctionSchema& schema) {
    return store(read_function_schema(nested, input.level + 1), schema);
  });
}

constexpr TomlField<SchemaInput> kSchemaFields[] = {
    {"positional", [](const Node& value,
                      SchemaInput& in) { return store(deserialize_positional_spec(value), in.schema.positional); }},
    {"no_break_first_argument",
     [](const Node& value, SchemaInput& in) { return read_bool(value, in.schema.no_break_first_argument); }},
    {"simple_keywords",
     [](const Node& value, SchemaInput& in) { return read_text_list(value, in.schema.simple_keywords); }},
    {"options", [](const Node& value, SchemaInput& in) { return read_text_list(value, in.schema.options); }},
    {"one_value_keywords",
     [](const Node& value, SchemaInput& in) { return read_text_list(value, in.schema.one_value_keywords); }},
    {"multi_value_keywords",
     [](const Node& value, SchemaInput& in) { return read_each(value, in.keywords, storing(read_keyword_entry)); },
     false,
     {"keywords", "list_keywords"}},
    {"list_keyword_types",
     [](const Node& value, SchemaInput& in) {
       return read_each(value, in.schema.list_keyword_types, storing(deserialize_list_type));
     },
     false,
     {"list_types"}},
    {"default_list_type",
     [](const Node& value, SchemaInput& in) {
       return store(deserialize_list_type(value), in.schema.default_list_type);
     }},
    {"compound_list_keywords",
     [](const Node& value, SchemaInput& in) {
       return read_each(value, in.schema.compound_list_keywords, storing(deserialize_compound_list_keyword));
     }},
    {"modes", [](const Node& value, SchemaInput& in) { return read_nested(value, in.schema.modes, in); }},
    {"path_keywords",
     [](const Node& value, SchemaInput& in) { return read_text_list(value, in.schema.path_keywords); }},
    {"subparsers", [](const Node& value, SchemaInput& in) { return read_nested(value, in.schema.subparsers, in); }},
};

/// Folds the keyword entries into the record: a typed entry's list type replaces any
/// list type stored for its keyword, and every entry's keyword is appended in order.
FunctionSchema finish_schema(SchemaInput input) {
  FunctionSchema schema = std::move(input.schema);
  for (KeywordEntry& entry : input.keywords) {
    if (entry.list_type) schema.list_keyword_types.insert_or_assign(entry.name, *entry.list_type);
    schema.multi_value_keywords.push_back(std::move(entry.name));
  }
  return schema;
}

/// Reads a schema nested `level` schemas deep (a command's own schema is level 0).
/// Every nested schema takes at least two levels of TOML, so the bound only ever
/// stops values that were built in memory rather than read from a document.
std::optional<FunctionSchema> read_function_schema(const toml::node& value, std::size_t level) {
  if (level > kMaxTomlNesting) return std::nullopt;
  SchemaInput input;
  input.level = level;
  if (!read_record(value, kSchemaFields, input, true)) return std::nullopt;
  return finish_schema(std::move(input));
}

}  // namespace

std::optional<PositionalSpec> deserialize_positional_spec(const toml::node& value) {
  PositionalSpec bounds;
  if (!read_record(value, kPositionalFields, bounds, true)) return std::nullopt;
  return bounds;
}

std::optional<ListType> deserialize_list_type(const toml::node& value) {
  if (const auto* name = value.as_string()) return list_type_named(name->get(), std::nullopt);
  ListTypeInput input;
  if (!read_record(value, kListTypeFields, input, false)) return std::nullopt;
  return list_type_named(input.type, input.n);
}

std::optional<CompoundListKeyword> deserialize_compound_list_keyword(const toml::node& value) {
  CompoundListKeyword keyword;
  if (!read_record(value, kCompoundFields, keyword, true)) return std::nullopt;
  return keyword;
}

std::optional<FunctionSchema> deserialize_function_schema(const toml::node& value) {
  return read_function_schema(value, 0);
}

std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value) {
  const toml::table* table = value.as_table();
  if (table == nullptr) return std::nullopt;
  SchemaRegistry registry;
  for (auto&& [key, entry] : *table) {
    std::optional<FunctionSchema> schema = deserialize_function_schema(entry);
    if (!schema) return std::nullopt;
    registry.schemas.insert_or_assign(std::string(key.str()), std::move(*schema));
  }
  return registry;
}

}  // namespace drux
