#include "schema/schema_toml.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

#include "schema/toml_document.hpp"
#include "syntax/utf8.hpp"

namespace drux {
namespace {

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

bool is_date_time(const toml::node& value) { return value.is_date() || value.is_time() || value.is_date_time(); }

/// Calls `visit(key, value)` for every entry of a record written as a table and
/// stops at the first entry that `visit` refuses. A date-time stands for a table
/// whose one key no record has, so it visits nothing and succeeds. Anything else
/// is not a table and fails.
template <typename Visit>
bool visit_record_table(const toml::node& value, Visit&& visit) {
  if (is_date_time(value)) return true;
  const toml::table* table = value.as_table();
  if (table == nullptr) return false;
  for (auto&& [key, entry] : *table)
    if (!visit(key.str(), entry)) return false;
  return true;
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

/// The `(value, out)` form of a reader that returns an optional: it stores what it
/// reads in `out` and says whether it read anything.
template <typename Read>
auto storing(Read read) {
  return [read](const toml::node& value, auto& out) {
    auto result = read(value);
    if (!result) return false;
    out = std::move(*result);
    return true;
  };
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

bool read_count64(const toml::node& value, std::uint64_t& out) {
  const auto* integer = value.as_integer();
  if (integer == nullptr || integer->get() < 0) return false;
  out = static_cast<std::uint64_t>(integer->get());
  return true;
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

/// One entry of `multi_value_keywords`: a plain keyword, or a keyword with its own
/// list type (already resolved against the entry's `n`).
struct KeywordEntry {
  std::string name;
  std::optional<ListType> list_type;
};

std::optional<KeywordEntry> read_keyword_entry(const toml::node& value) {
  KeywordEntry entry;
  if (read_text(value, entry.name)) return entry;
  // The table form has no array form, and a date-time lacks `name`.
  if (!value.is_table()) return std::nullopt;
  bool has_name = false;
  std::optional<ListType> list_type;
  std::optional<std::uint8_t> n;
  bool ok = visit_record_table(value, [&](std::string_view key, const toml::node& field) {
    if (key == "name") return has_name = read_text(field, entry.name);
    if (key == "list_type") return (list_type = deserialize_list_type(field)).has_value();
    if (key == "n") return read_count8(field, n);
    return true;
  });
  if (!ok || !has_name || !list_type) return std::nullopt;
  if (list_type->kind == ListType::Kind::n_per_line && n) list_type = ListType::n_per_line(*n);
  entry.list_type = list_type;
  return entry;
}

bool read_headers(const toml::node& value, std::vector<std::vector<std::string>>& out) {
  return read_each(value, out, read_text_list);
}

bool read_list_type_into(const toml::node& value, ListType& out) { return storing(deserialize_list_type)(value, out); }

/// A schema as read, before the keyword entries are folded into the record.
struct SchemaInput {
  FunctionSchema schema;
  std::vector<KeywordEntry> keywords;
};

constexpr std::size_t kSchemaFieldCount = 12;
constexpr std::size_t kMultiValueField = 5;
constexpr std::size_t kListTypesField = 6;

/// The field that a key of a schema table fills; the second names share a field.
std::optional<std::size_t> schema_field_of(std::string_view key) {
  static constexpr std::array<std::string_view, kSchemaFieldCount> names = {
      "positional",         "no_break_first_argument", "simple_keywords",        "options",
      "one_value_keywords", "multi_value_keywords",    "list_keyword_types",     "default_list_type",
      "compound_list_keywords", "modes",               "path_keywords",          "subparsers"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return i;
  if (key == "keywords" || key == "list_keywords") return kMultiValueField;
  if (key == "list_types") return kListTypesField;
  return std::nullopt;
}

std::optional<FunctionSchema> read_function_schema(const toml::node& value, std::size_t level);

/// Reads the field `field` of a schema that stands at nesting level `level`.
bool read_schema_field(std::size_t field, const toml::node& value, SchemaInput& input, std::size_t level) {
  FunctionSchema& schema = input.schema;
  auto read_nested = [level](const toml::node& nested) { return read_function_schema(nested, level + 1); };
  switch (field) {
    case 0:
      return (schema.positional = deserialize_positional_spec(value)).has_value();
    case 1:
      return read_bool(value, schema.no_break_first_argument);
    case 2:
      return read_text_list(value, schema.simple_keywords);
    case 3:
      return read_text_list(value, schema.options);
    case 4:
      return read_text_list(value, schema.one_value_keywords);
    case 5:
      return read_each(value, input.keywords, storing(read_keyword_entry));
    case 6:
      return read_each(value, schema.list_keyword_types, storing(deserialize_list_type));
    case 7:
      return read_list_type_into(value, schema.default_list_type);
    case 8:
      return read_each(value, schema.compound_list_keywords, storing(deserialize_compound_list_keyword));
    case 9:
      return read_each(value, schema.modes, storing(read_nested));
    case 10:
      return read_text_list(value, schema.path_keywords);
    case 11:
      return read_each(value, schema.subparsers, storing(read_nested));
    default:
      return false;
  }
}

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
  if (const toml::array* array = value.as_array()) {
    if (array->size() > kSchemaFieldCount) return std::nullopt;
    for (std::size_t i = 0; i < array->size(); ++i)
      if (!read_schema_field(i, *array->get(i), input, level)) return std::nullopt;
    return finish_schema(std::move(input));
  }
  std::array<bool, kSchemaFieldCount> filled{};
  bool ok = visit_record_table(value, [&](std::string_view key, const toml::node& field_value) {
    std::optional<std::size_t> field = schema_field_of(key);
    if (!field) return true;
    // Only a key and its second name can fill a field twice.
    if (filled[*field]) return false;
    filled[*field] = true;
    return read_schema_field(*field, field_value, input, level);
  });
  if (!ok) return std::nullopt;
  return finish_schema(std::move(input));
}

}  // namespace

std::optional<PositionalSpec> deserialize_positional_spec(const toml::node& value) {
  PositionalSpec bounds;
  if (const toml::array* array = value.as_array()) {
    if (array->size() > 2) return std::nullopt;
    if (array->size() > 0 && !read_count64(*array->get(0), bounds.min)) return std::nullopt;
    if (array->size() > 1 && !read_count64(*array->get(1), bounds.max)) return std::nullopt;
    return bounds;
  }
  bool ok = visit_record_table(value, [&](std::string_view key, const toml::node& field) {
    if (key == "min") return read_count64(field, bounds.min);
    if (key == "max") return read_count64(field, bounds.max);
    return true;
  });
  if (!ok) return std::nullopt;
  return bounds;
}

std::optional<ListType> deserialize_list_type(const toml::node& value) {
  if (const auto* name = value.as_string()) return list_type_named(name->get(), std::nullopt);
  // The table form has no array form, and a date-time lacks `type`.
  if (!value.is_table()) return std::nullopt;
  std::optional<std::string> name;
  std::optional<std::uint8_t> n;
  bool ok = visit_record_table(value, [&](std::string_view key, const toml::node& field) {
    if (key == "type") return read_text(field, name.emplace());
    if (key == "n") return read_count8(field, n);
    return true;
  });
  if (!ok || !name) return std::nullopt;
  return list_type_named(*name, n);
}

std::optional<CompoundListKeyword> deserialize_compound_list_keyword(const toml::node& value) {
  CompoundListKeyword keyword;
  if (const toml::array* array = value.as_array()) {
    if (array->empty() || array->size() > 3) return std::nullopt;
    if (!read_text(*array->get(0), keyword.name)) return std::nullopt;
    if (array->size() > 1 && !read_headers(*array->get(1), keyword.headers)) return std::nullopt;
    if (array->size() > 2 && !read_list_type_into(*array->get(2), keyword.list_type)) return std::nullopt;
    return keyword;
  }
  bool has_name = false;
  bool ok = visit_record_table(value, [&](std::string_view key, const toml::node& field) {
    if (key == "name") return has_name = read_text(field, keyword.name);
    if (key == "headers") return read_headers(field, keyword.headers);
    if (key == "list_type") return read_list_type_into(field, keyword.list_type);
    return true;
  });
  if (!ok || !has_name) return std::nullopt;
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

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

constexpr std::string_view kTooDeep = "tables nest deeper than 128 levels";
static_assert(kMaxTomlNesting == 128, "the message names the bound");

/// Collects the text of one document. The first string that TOML cannot hold
/// records an error; the text is then abandoned.
class Emitter {
 public:
  /// Starts the table at `path`; every table but one at the start of the text is
  /// preceded by an empty line.
  void header(const std::vector<std::string>& path, bool array_of_tables = false) {
    if (!out_.empty()) out_ += '\n';
    out_ += array_of_tables ? "[[" : "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i > 0) out_ += '.';
      append_key(out_, path[i]);
    }
    out_ += array_of_tables ? "]]\n" : "]\n";
  }

  /// Starts the line `key = `; the caller appends the value and then calls `end_line`.
  std::string& begin_line(std::string_view key) {
    append_key(out_, key);
    out_ += " = ";
    return out_;
  }
  void end_line() { out_ += '\n'; }

  void append_key(std::string& out, std::string_view key) {
    bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (bare)
      out += key;
    else
      append_string(out, key);
  }

  /// A basic string; the characters that a basic string cannot hold as they are
  /// become escape sequences.
  void append_string(std::string& out, std::string_view text) {
    if (!utf8::is_valid(text)) fail("string is not valid UTF-8");
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text) {
      auto byte = static_cast<unsigned char>(c);
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
          } else {
            out += c;
          }
      }
    }
    out += '"';
  }

  void append_string_list(std::string& out, const std::vector<std::string>& words) {
    out += '[';
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) out += ", ";
      append_string(out, words[i]);
    }
    out += ']';
  }

  /// Records why the text cannot be written; the first reason is kept.
  void fail(std::string_view reason) {
    if (error_.empty()) error_ = reason;
  }

  TomlWriteResult finish() && {
    if (!error_.empty()) return {std::nullopt, std::move(error_)};
    return {std::move(out_), {}};
  }

 private:
  std::string out_;
  std::string error_;
};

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

void append_list_type(Emitter& emitter, std::string& out, ListType type) {
  if (type.kind == ListType::Kind::n_per_line) {
    out += "{ type = \"n_per_line\", n = " + std::to_string(type.n) + " }";
    return;
  }
  emitter.append_string(out, list_type_name(type.kind));
}

template <typename Map>
auto sorted_entries(const Map& map) {
  std::vector<const std::remove_cvref_t<decltype(*map.begin())>*> entries;
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  return entries;
}

void write_schema(Emitter& emitter, const FunctionSchema& schema, std::vector<std::string>& path);

/// A map of schemas: one table group per entry, sorted by name; an empty map is its
/// header alone.
template <typename Map>
void write_schema_map(Emitter& emitter, const Map& map, std::vector<std::string>& path) {
  if (map.empty()) {
    emitter.header(path);
    return;
  }
  for (const auto* entry : sorted_entries(map)) {
    path.push_back(entry->first);
    write_schema(emitter, entry->second, path);
    path.pop_back();
  }
}

/// The deepest table or array inside the lines of a schema's own table: the header
/// word lists of a compound keyword, in their entry, in the keyword array.
constexpr std::size_t kSchemaLineNesting = 4;

void write_schema(Emitter& emitter, const FunctionSchema& schema, std::vector<std::string>& path) {
  // Its header path is the depth of the schema's table; modes and subparsers nest
  // further, and a document that deep could not be read back.
  if (path.size() + kSchemaLineNesting > kMaxTomlNesting) {
    emitter.fail(kTooDeep);
    return;
  }
  emitter.header(path);
  if (schema.positional) {
    // TOML integers are signed 64-bit values.
    constexpr std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (schema.positional->min > largest || schema.positional->max > largest)
      emitter.fail("positional count is out of range for a TOML integer");
    emitter.begin_line("positional") += "{ min = " + std::to_string(schema.positional->min) +
                                         ", max = " + std::to_string(schema.positional->max) + " }";
    emitter.end_line();
  }
  emitter.begin_line("no_break_first_argument") += schema.no_break_first_argument ? "true" : "false";
  emitter.end_line();
  auto list_line = [&](std::string_view key, const std::vector<std::string>& words) {
    emitter.append_string_list(emitter.begin_line(key), words);
    emitter.end_line();
  };
  list_line("simple_keywords", schema.simple_keywords);
  list_line("options", schema.options);
  list_line("one_value_keywords", schema.one_value_keywords);
  list_line("multi_value_keywords", schema.multi_value_keywords);
  append_list_type(emitter, emitter.begin_line("default_list_type"), schema.default_list_type);
  emitter.end_line();
  std::string& compound = emitter.begin_line("compound_list_keywords");
  compound += '[';
  for (std::size_t i = 0; i < schema.compound_list_keywords.size(); ++i) {
    const CompoundListKeyword& keyword = schema.compound_list_keywords[i];
    if (i > 0) compound += ", ";
    compound += "{ name = ";
    emitter.append_string(compound, keyword.name);
    compound += ", headers = [";
    for (std::size_t h = 0; h < keyword.headers.size(); ++h) {
      if (h > 0) compound += ", ";
      emitter.append_string_list(compound, keyword.headers[h]);
    }
    compound += "], list_type = ";
    append_list_type(emitter, compound, keyword.list_type);
    compound += " }";
  }
  compound += ']';
  emitter.end_line();
  list_line("path_keywords", schema.path_keywords);

  path.push_back("list_keyword_types");
  emitter.header(path);
  for (const auto* entry : sorted_entries(schema.list_keyword_types)) {
    append_list_type(emitter, emitter.begin_line(entry->first), entry->second);
    emitter.end_line();
  }
  path.back() = "modes";
  write_schema_map(emitter, schema.modes, path);
  path.back() = "subparsers";
  write_schema_map(emitter, schema.subparsers, path);
  path.pop_back();
}

// --- The pretty layout over a toml++ tree ---

bool is_array_of_tables(const toml::node& value) {
  const toml::array* array = value.as_array();
  return array != nullptr && !array->empty() &&
         std::all_of(array->begin(), array->end(), [](const toml::node& element) { return element.is_table(); });
}

/// A table written as a section of its own rather than as a `key = value` line.
bool is_section(const toml::node& value) { return value.is_table() || is_array_of_tables(value); }

std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // The shortest form of an integral value has neither a point nor an exponent.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

template <typename T>
std::string streamed(const T& value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

/// Appends one value. Arrays of two or more elements are spread over lines, one
/// element per line indented one level deeper than `depth`, unless `one_line` holds
/// (inside an inline table).
void append_pretty_value(Emitter& emitter, std::string& out, const toml::node& value, std::size_t depth,
                         bool one_line) {
  switch (value.type()) {
    case toml::node_type::string:
      emitter.append_string(out, value.as_string()->get());
      return;
    case toml::node_type::integer:
      out += std::to_string(value.as_integer()->get());
      return;
    case toml::node_type::floating_point:
      out += float_text(value.as_floating_point()->get());
      return;
    case toml::node_type::boolean:
      out += value.as_boolean()->get() ? "true" : "false";
      return;
    case toml::node_type::date:
      out += streamed(value.as_date()->get());
      return;
    case toml::node_type::time:
      out += streamed(value.as_time()->get());
      return;
    case toml::node_type::date_time:
      out += streamed(value.as_date_time()->get());
      return;
    case toml::node_type::array: {
      const toml::array& array = *value.as_array();
      if (one_line || array.size() < 2) {
        out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
          if (i > 0) out += ", ";
          append_pretty_value(emitter, out, *array.get(i), depth, one_line);
        }
        out += ']';
        return;
      }
      out += "[\n";
      for (const toml::node& element : array) {
        out.append(4 * (depth + 1), ' ');
        append_pretty_value(emitter, out, element, depth + 1, false);
        out += ",\n";
      }
      out.append(4 * depth, ' ');
      out += ']';
      return;
    }
    case toml::node_type::table: {
      const toml::table& table = *value.as_table();
      if (table.empty()) {
        out += "{}";
        return;
      }
      out += "{ ";
      bool first = true;
      for (auto&& [key, entry] : table) {
        if (!first) out += ", ";
        first = false;
        emitter.append_key(out, key.str());
        out += " = ";
        append_pretty_value(emitter, out, entry, depth, true);
      }
      out += " }";
      return;
    }
    case toml::node_type::none:
      return;
  }
}

void write_pretty_body(Emitter& emitter, const toml::table& table, std::vector<std::string>& path);

/// A table in document form. Its header is left out when the table holds only
/// sections of its own, whose headers name it anyway; an empty table keeps its header.
void write_pretty_table(Emitter& emitter, const toml::table& table, std::vector<std::string>& path) {
  bool has_values = std::any_of(table.begin(), table.end(), [](auto&& entry) { return !is_section(entry.second); });
  if (has_values || table.empty()) emitter.header(path);
  write_pretty_body(emitter, table, path);
}

void write_pretty_body(Emitter& emitter, const toml::table& table, std::vector<std::string>& path) {
  for (auto&& [key, value] : table) {
    if (is_section(value)) continue;
    append_pretty_value(emitter, emitter.begin_line(key.str()), value, 0, false);
    emitter.end_line();
  }
  for (auto&& [key, value] : table) {
    if (!is_section(value)) continue;
    path.emplace_back(key.str());
    if (const toml::table* child = value.as_table()) {
      write_pretty_table(emitter, *child, path);
    } else {
      for (const toml::node& element : *value.as_array()) {
        emitter.header(path, true);
        write_pretty_body(emitter, *element.as_table(), path);
      }
    }
    path.pop_back();
  }
}

}  // namespace

TomlWriteResult write_function_schema(const FunctionSchema& schema, const std::vector<std::string>& path) {
  Emitter emitter;
  std::vector<std::string> mutable_path = path;
  write_schema(emitter, schema, mutable_path);
  return std::move(emitter).finish();
}

TomlWriteResult write_schema_registry(const SchemaRegistry& registry, std::string_view key) {
  Emitter emitter;
  std::vector<std::string> path{std::string(key)};
  write_schema_map(emitter, registry.schemas, path);
  return std::move(emitter).finish();
}

TomlWriteResult write_pretty_toml(const toml::table& document) {
  // The writer recurses once per level, and a deeper document would not read back.
  if (toml_nesting_depth(document) > kMaxTomlNesting) return {std::nullopt, std::string(kTooDeep)};
  Emitter emitter;
  std::vector<std::string> path;
  write_pretty_body(emitter, document, path);
  return std::move(emitter).finish();
}


}  // namespace drux
