#include "schema/schema_reader.hpp"

#include <algorithm>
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
/// whose one key no record has, so it fills no field and fits only a record without
/// required fields), or, where `array_form` allows, as an array of its fields.
/// Anything else fails with `requirement`.
template <typename Record>
bool read_record(const toml::node& value, TomlFields<Record> fields, Record& record, bool array_form,
                 std::string_view requirement, const TomlPlace& at) {
  if (const toml::array* array = value.as_array(); array != nullptr && array_form)
    return read_record_array(*array, fields, record, at);
  if (is_date_time(value)) {
    for (const TomlField<Record>& field : fields)
      if (field.required) return at.fail(requirement);
    return true;
  }
  const toml::table* table = value.as_table();
  if (table == nullptr) return at.fail(requirement);
  return read_record_table(*table, fields, record, at);
}

bool read_bool(const toml::node& value, bool& out, const TomlPlace& at) {
  const auto* boolean = value.as_boolean();
  if (boolean == nullptr) return at.fail("must be true or false");
  out = boolean->get();
  return true;
}

bool read_text(const toml::node& value, std::string& out, const TomlPlace& at) {
  const auto* text = value.as_string();
  if (text == nullptr) return at.fail("must be a string");
  out = text->get();
  return true;
}

/// Reads an array with `read(element, out_element, place)` for each element; a value
/// that is not an array fails with `requirement`. `out` is replaced only when every
/// element is read.
template <typename T, typename Read>
bool read_each(const toml::node& value, std::vector<T>& out, Read&& read, std::string_view requirement,
               const TomlPlace& at) {
  const toml::array* array = value.as_array();
  if (array == nullptr) return at.fail(requirement);
  std::vector<T> elements;
  elements.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i)
    if (!read(*array->get(i), elements.emplace_back(), at.element(i))) return false;
  out = std::move(elements);
  return true;
}

/// Reads a table into the map `out` with `read(entry, out_value, place)` for each
/// entry, keys as written; a value that is not a table fails with `requirement`.
/// `out` is replaced only when every entry is read.
template <typename Map, typename Read>
bool read_each_entry(const toml::node& value, Map& out, Read&& read, std::string_view requirement,
                     const TomlPlace& at) {
  const toml::table* table = value.as_table();
  if (table == nullptr) return at.fail(requirement);
  Map map;
  for (auto&& [key, entry] : *table) {
    typename Map::mapped_type element{};
    if (!read(entry, element, at.key(key.str()))) return false;
    map.insert_or_assign(std::string(key.str()), std::move(element));
  }
  out = std::move(map);
  return true;
}

/// Notes each key of `table`, which stands at `at`, that differs from its own
/// lower-case form, in the order of the document: the table lists its keys sorted.
void note_unlowered_names(const toml::table& table, const TomlPlace& at) {
  std::vector<const toml::key*> unlowered;
  char buffer[kLowerBufferSize];
  std::string fallback;
  for (auto&& [key, entry] : table)
    if (lower_into(key.str(), buffer, fallback) != key.str()) unlowered.push_back(&key);
  std::stable_sort(unlowered.begin(), unlowered.end(),
                   [](const toml::key* a, const toml::key* b) { return a->source().begin < b->source().begin; });
  for (const toml::key* key : unlowered) at.note_unlowered(key->str());
}

bool read_text_list(const toml::node& value, std::vector<std::string>& out, const TomlPlace& at) {
  return read_each(value, out, read_text, "must be an array of strings", at);
}

bool read_headers(const toml::node& value, std::vector<std::vector<std::string>>& out, const TomlPlace& at) {
  return read_each(value, out, read_text_list, "must be an array of arrays of strings", at);
}

bool read_count8(const toml::node& value, std::optional<std::uint8_t>& out, const TomlPlace& at) {
  const auto* integer = value.as_integer();
  if (integer == nullptr || integer->get() < 0 || integer->get() > 255)
    return at.fail("must be an integer from 0 to 255");
  out = static_cast<std::uint8_t>(integer->get());
  return true;
}

/// The list type called `name`, at `at`, with the count `n` where the type takes one.
bool read_list_type_name(std::string_view name, std::optional<std::uint8_t> n, ListType& out, const TomlPlace& at) {
  if (name == "packed") {
    out = ListType::packed();
  } else if (name == "path") {
    out = ListType::path();
  } else if (name == "command_argv") {
    out = ListType::command_argv();
  } else if (name == "n_per_line" || name == "one_per_line") {
    out = ListType::n_per_line(n.value_or(1));
  } else if (name == "condition") {
    out = ListType::condition();
  } else {
    return at.fail(R"(must be "packed", "path", "command_argv", "n_per_line", "one_per_line" or "condition")");
  }
  return true;
}

// --- The records and their fields, in declaration order ---

constexpr TomlField<PositionalSpec> kPositionalFields[] = {
    {"min",
     [](const Node& value, PositionalSpec& bounds, const TomlPlace& at) { return read_count(value, bounds.min, at); }},
    {"max",
     [](const Node& value, PositionalSpec& bounds, const TomlPlace& at) { return read_count(value, bounds.max, at); }},
};

bool read_positional(const toml::node& value, std::optional<PositionalSpec>& out, const TomlPlace& at) {
  PositionalSpec bounds;
  if (!read_record(value, kPositionalFields, bounds, true, kTableOrFieldArray, at)) return false;
  out = bounds;
  return true;
}

/// The table form of a list type.
struct ListTypeInput {
  std::string type;
  std::optional<std::uint8_t> n;
};

constexpr TomlField<ListTypeInput> kListTypeFields[] = {
    {"type",
     [](const Node& value, ListTypeInput& input, const TomlPlace& at) { return read_text(value, input.type, at); },
     true},
    {"n", [](const Node& value, ListTypeInput& input, const TomlPlace& at) { return read_count8(value, input.n, at); }},
};

bool read_list_type(const toml::node& value, ListType& out, const TomlPlace& at) {
  if (const auto* name = value.as_string()) return read_list_type_name(name->get(), std::nullopt, out, at);
  ListTypeInput input;
  if (!read_record(value, kListTypeFields, input, false, "must be a list type name, or a table with type and n", at))
    return false;
  return read_list_type_name(input.type, input.n, out, at.key("type"));
}

bool read_optional_list_type(const toml::node& value, std::optional<ListType>& out, const TomlPlace& at) {
  ListType type;
  if (!read_list_type(value, type, at)) return false;
  out = type;
  return true;
}

constexpr TomlField<CompoundListKeyword> kCompoundFields[] = {
    {"name",
     [](const Node& value, CompoundListKeyword& entry, const TomlPlace& at) {
       return read_text(value, entry.name, at);
     },
     true},
    {"headers", [](const Node& value, CompoundListKeyword& entry,
                   const TomlPlace& at) { return read_headers(value, entry.headers, at); }},
    {"list_type", [](const Node& value, CompoundListKeyword& entry,
                     const TomlPlace& at) { return read_list_type(value, entry.list_type, at); }},
};

bool read_compound_keyword(const toml::node& value, CompoundListKeyword& out, const TomlPlace& at) {
  CompoundListKeyword keyword;
  if (!read_record(value, kCompoundFields, keyword, true, kTableOrFieldArray, at)) return false;
  out = std::move(keyword);
  return true;
}

/// The table form of an entry of `multi_value_keywords`: a keyword with its own
/// list type.
struct TypedKeywordInput {
  std::string name;
  std::optional<ListType> list_type;
  std::optional<std::uint8_t> n;
};

constexpr TomlField<TypedKeywordInput> kTypedKeywordFields[] = {
    {"name",
     [](const Node& value, TypedKeywordInput& input, const TomlPlace& at) { return read_text(value, input.name, at); },
     true},
    {"list_type",
     [](const Node& value, TypedKeywordInput& input, const TomlPlace& at) {
       return read_optional_list_type(value, input.list_type, at);
     },
     true},
    {"n",
     [](const Node& value, TypedKeywordInput& input, const TomlPlace& at) { return read_count8(value, input.n, at); }},
};

/// One entry of `multi_value_keywords`: a plain keyword, or a keyword with its own
/// list type (already resolved against the entry's `n`).
struct KeywordEntry {
  std::string name;
  std::optional<ListType> list_type;
};

bool read_keyword_entry(const toml::node& value, KeywordEntry& out, const TomlPlace& at) {
  if (const auto* text = value.as_string()) {
    out = KeywordEntry{text->get(), std::nullopt};
    return true;
  }
  TypedKeywordInput input;
  if (!read_record(value, kTypedKeywordFields, input, false, "must be a string, or a table with name and list_type",
                   at))
    return false;
  // The entry's own `n` counts only for a list type that takes a count.
  if (input.list_type->kind == ListType::Kind::n_per_line && input.n) input.list_type = ListType::n_per_line(*input.n);
  out = KeywordEntry{std::move(input.name), input.list_type};
  return true;
}

/// A schema as read, before the keyword entries are folded into the record.
struct SchemaInput {
  FunctionSchema schema;
  std::vector<KeywordEntry> keywords;
  /// How many schemas deep this one stands (a command's own schema is level 0).
  std::size_t level = 0;
};

bool read_function_schema(const toml::node& value, FunctionSchema& out, std::size_t level, const TomlPlace& at);

/// Reads a table of schemas nested in the schema `input`.
bool read_nested(const toml::node& value, OrderedMap<FunctionSchema>& out, const SchemaInput& input,
                 const TomlPlace& at) {
  auto read = [&input](const toml::node& nested, FunctionSchema& schema, const TomlPlace& place) {
    return read_function_schema(nested, schema, input.level + 1, place);
  };
  return read_each_entry(value, out, read, "must be a table of schemas", at);
}

constexpr TomlField<SchemaInput> kSchemaFields[] = {
    {"positional", [](const Node& value, SchemaInput& in,
                      const TomlPlace& at) { return read_positional(value, in.schema.positional, at); }},
    {"no_break_first_argument",
     [](const Node& value, SchemaInput& in, const TomlPlace& at) {
       return read_bool(value, in.schema.no_break_first_argument, at);
     }},
    {"simple_keywords", [](const Node& value, SchemaInput& in,
                           const TomlPlace& at) { return read_text_list(value, in.schema.simple_keywords, at); }},
    {"options", [](const Node& value, SchemaInput& in,
                   const TomlPlace& at) { return read_text_list(value, in.schema.options, at); }},
    {"one_value_keywords", [](const Node& value, SchemaInput& in,
                              const TomlPlace& at) { return read_text_list(value, in.schema.one_value_keywords, at); }},
    {"multi_value_keywords",
     [](const Node& value, SchemaInput& in, const TomlPlace& at) {
       return read_each(value, in.keywords, read_keyword_entry, "must be an array of keywords", at);
     },
     false,
     {"keywords", "list_keywords"}},
    {"list_keyword_types",
     [](const Node& value, SchemaInput& in, const TomlPlace& at) {
       return read_each_entry(value, in.schema.list_keyword_types, read_list_type,
                              "must be a table of list types by keyword", at);
     },
     false,
     {"list_types"}},
    {"default_list_type", [](const Node& value, SchemaInput& in,
                             const TomlPlace& at) { return read_list_type(value, in.schema.default_list_type, at); }},
    {"compound_list_keywords",
     [](const Node& value, SchemaInput& in, const TomlPlace& at) {
       return read_each(value, in.schema.compound_list_keywords, read_compound_keyword,
                        "must be an array of compound keyword entries", at);
     }},
    {"modes", [](const Node& value, SchemaInput& in,
                 const TomlPlace& at) { return read_nested(value, in.schema.modes, in, at); }},
    {"path_keywords", [](const Node& value, SchemaInput& in,
                         const TomlPlace& at) { return read_text_list(value, in.schema.path_keywords, at); }},
    {"subparsers", [](const Node& value, SchemaInput& in,
                      const TomlPlace& at) { return read_nested(value, in.schema.subparsers, in, at); }},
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
bool read_function_schema(const toml::node& value, FunctionSchema& out, std::size_t level, const TomlPlace& at) {
  if (level > kMaxTomlNesting) return at.fail("must not nest schemas more than 128 deep");
  SchemaInput input;
  input.level = level;
  if (!read_record(value, kSchemaFields, input, true, kTableOrFieldArray, at)) return false;
  out = finish_schema(std::move(input));
  return true;
}
static_assert(kMaxTomlNesting == 128, "the reason names the bound");

bool read_command_schema(const toml::node& value, FunctionSchema& out, const TomlPlace& at) {
  return read_function_schema(value, out, 0, at);
}

/// Reads `value` with `read` at the top of a report of its own, which is dropped.
template <typename T, typename Read>
std::optional<T> read_alone(const toml::node& value, Read&& read) {
  TomlReadReport report;
  T out{};
  if (!read(value, out, TomlPlace(report))) return std::nullopt;
  return out;
}

}  // namespace

std::optional<PositionalSpec> deserialize_positional_spec(const toml::node& value) {
  return read_alone<PositionalSpec>(value, [](const toml::node& node, PositionalSpec& out, const TomlPlace& at) {
    return read_record(node, kPositionalFields, out, true, kTableOrFieldArray, at);
  });
}

std::optional<ListType> deserialize_list_type(const toml::node& value) {
  return read_alone<ListType>(value, read_list_type);
}

std::optional<CompoundListKeyword> deserialize_compound_list_keyword(const toml::node& value) {
  return read_alone<CompoundListKeyword>(value, read_compound_keyword);
}

std::optional<FunctionSchema> deserialize_function_schema(const toml::node& value) {
  return read_alone<FunctionSchema>(value, read_command_schema);
}

std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value) {
  TomlReadReport report;
  return deserialize_schema_registry(value, TomlPlace(report));
}

std::optional<SchemaRegistry> deserialize_schema_registry(const toml::node& value, const TomlPlace& at) {
  SchemaRegistry registry;
  if (!read_each_entry(value, registry.schemas, read_command_schema, "must be a table of schemas by command name", at))
    return std::nullopt;
  note_unlowered_names(*value.as_table(), at);
  return registry;
}

}  // namespace drux
