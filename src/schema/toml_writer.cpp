/*
 * Builds TOML text in a string that a TomlEmitter collects, and lays out a whole parsed document
 * in a fixed pretty form. The emitter checks every key and string for UTF-8 and keeps the first
 * failure without throwing; `finish` then gives back either the text or that reason.
 * `write_pretty_toml` starts at the root table, and `write_pretty_body` and `write_pretty_table`
 * recurse through nested tables. They share one `path` vector that grows on the way down and
 * shrinks on the way back, so each header names the full dotted path. `append_pretty_value` writes
 * single values, recursing into arrays and inline tables.
 */
#include "schema/toml_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "syntax/utf8.hpp"

namespace drux {

void TomlEmitter::header(const std::vector<std::string>& path, bool array_of_tables) {
  // Each header after earlier text gets a blank line before it; a header at the very start of the
  // text gets none.
  if (!out_.empty()) out_ += '\n';
  out_ += array_of_tables ? "[[" : "[";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out_ += '.';
    // Each part is written as a key of its own, so a part such as "a b" is quoted: path {"tool",
    // "a b"} gives [tool."a b"].
    append_key(path[i]);
  }
  out_ += array_of_tables ? "]]\n" : "]\n";
}

void append_toml_key(std::string& out, std::string_view key) {
  // An empty key fails this test and is written as a quoted string, because a bare key cannot be
  // empty.
  bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
  if (bare)
    out += key;
  else
    append_toml_string(out, key);
}

// Nothing here checks UTF-8; the emitter's wrappers check before calling.
void append_toml_string(std::string& out, std::string_view text) {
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
          // Bytes 0x80 and above are copied unchanged, so multibyte UTF-8 characters pass through
          // whole.
          out += c;
        }
    }
  }
  out += '"';
}

void TomlEmitter::append_key(std::string_view key) {
  // The key is still appended after a failure; `finish` discards the text whenever an error was
  // recorded.
  if (!utf8::is_valid(key)) fail("string is not valid UTF-8");
  append_toml_key(out_, key);
}

void TomlEmitter::append_string(std::string_view text) {
  if (!utf8::is_valid(text)) fail("string is not valid UTF-8");
  append_toml_string(out_, text);
}

void TomlEmitter::append_string_list(const std::vector<std::string>& words) {
  out_ += '[';
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out_ += ", ";
    append_string(words[i]);
  }
  out_ += ']';
}

// Qualified for rvalues so that the emitter is consumed: the text or the error is moved out, never
// copied.
TomlWriteResult TomlEmitter::finish() && {
  if (!error_.empty()) return Unexpected(std::move(error_));
  return std::move(out_);
}

namespace {

// An empty array does not count, so it is written inline as `key = []` instead of as a section.
bool is_array_of_tables(const toml::node& value) {
  const toml::array* array = value.as_array();
  return array != nullptr && !array->empty() &&
         std::all_of(array->begin(), array->end(), [](const toml::node& element) { return element.is_table(); });
}

/// A table written as a section of its own rather than as a `key = value` line.
bool is_section(const toml::node& value) { return value.is_table() || is_array_of_tables(value); }

// A TOML float needs a point or an exponent to read back as a float. `to_chars` gives the shortest
// form that round-trips, so 3.0 becomes "3", which is then extended to "3.0"; 1e20 gives "1e+20"
// and is kept as it is.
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

// Dates and times are written with the stream operator of toml++'s own types.
template <typename T>
std::string streamed(const T& value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

/// Appends one value. Arrays of two or more elements are spread over lines, one
/// element per line indented one level deeper than `depth`, unless `one_line` holds
/// (inside an inline table).
void append_pretty_value(TomlEmitter& emitter, const toml::node& value, std::size_t depth, bool one_line) {
  switch (value.type()) {
    case toml::node_type::string: emitter.append_string(value.as_string()->get()); return;
    case toml::node_type::integer: emitter.append_raw(std::to_string(value.as_integer()->get())); return;
    case toml::node_type::floating_point: emitter.append_raw(float_text(value.as_floating_point()->get())); return;
    case toml::node_type::boolean: emitter.append_raw(value.as_boolean()->get() ? "true" : "false"); return;
    case toml::node_type::date: emitter.append_raw(streamed(value.as_date()->get())); return;
    case toml::node_type::time: emitter.append_raw(streamed(value.as_time()->get())); return;
    case toml::node_type::date_time: emitter.append_raw(streamed(value.as_date_time()->get())); return;
    case toml::node_type::array: {
      const toml::array& array = *value.as_array();
      // Short arrays and every array inside an inline table stay on one line. Otherwise [1, 2] at
      // depth 0 becomes "[", then "    1," and "    2," on lines of their own, then "]"; TOML
      // allows the trailing comma.
      if (one_line || array.size() < 2) {
        emitter.append_raw("[");
        for (std::size_t i = 0; i < array.size(); ++i) {
          if (i > 0) emitter.append_raw(", ");
          // `one_line` is passed down so that arrays nested inside inline tables never break
          // across lines.
          append_pretty_value(emitter, *array.get(i), depth, one_line);
        }
        emitter.append_raw("]");
        return;
      }
      emitter.append_raw("[\n");
      for (const toml::node& element : array) {
        emitter.append_raw(std::string(4 * (depth + 1), ' '));
        append_pretty_value(emitter, element, depth + 1, false);
        emitter.append_raw(",\n");
      }
      emitter.append_raw(std::string(4 * depth, ' '));
      emitter.append_raw("]");
      return;
    }
    case toml::node_type::table: {
      const toml::table& table = *value.as_table();
      if (table.empty()) {
        emitter.append_raw("{}");
        return;
      }
      // Nested tables inside a value are written inline, and everything in them stays on one line,
      // because a TOML inline table cannot span lines.
      emitter.append_raw("{ ");
      bool first = true;
      for (auto&& [key, entry] : table) {
        if (!first) emitter.append_raw(", ");
        first = false;
        emitter.append_key(key.str());
        emitter.append_raw(" = ");
        append_pretty_value(emitter, entry, depth, true);
      }
      emitter.append_raw(" }");
      return;
    }
    // A node without a type writes nothing, which leaves the line as a bare `key = `.
    case toml::node_type::none: return;
  }
}

// Declared ahead because the body and table writers call each other.
void write_pretty_body(TomlEmitter& emitter, const toml::table& table, std::vector<std::string>& path);

/// A table in document form. Its header is left out when the table holds only
/// sections of its own, whose headers name it anyway; an empty table keeps its header.
void write_pretty_table(TomlEmitter& emitter, const toml::table& table, std::vector<std::string>& path) {
  // For {a = {b = {c = 1}}}, table a holds only the section b, so no [a] is written; [a.b] follows
  // with `c = 1`.
  bool has_values = std::any_of(table.begin(), table.end(), [](auto&& entry) { return !is_section(entry.second); });
  if (has_values || table.empty()) emitter.header(path);
  write_pretty_body(emitter, table, path);
}

void write_pretty_body(TomlEmitter& emitter, const toml::table& table, std::vector<std::string>& path) {
  // Plain values go first. A `key = value` line after a section header would belong to that
  // section's table.
  for (auto&& [key, value] : table) {
    if (is_section(value)) continue;
    emitter.begin_line(key.str());
    append_pretty_value(emitter, value, 0, false);
    emitter.end_line();
  }
  for (auto&& [key, value] : table) {
    if (!is_section(value)) continue;
    path.emplace_back(key.str());
    if (const toml::table* child = value.as_table()) {
      write_pretty_table(emitter, *child, path);
    } else {
      // Each element gets its own [[path]] header. Sections nested in an element follow as
      // [path.child], which TOML attaches to the latest element.
      for (const toml::node& element : *value.as_array()) {
        emitter.header(path, true);
        write_pretty_body(emitter, *element.as_table(), path);
      }
    }
    // Restores the path so that the next sibling's header does not carry this key.
    path.pop_back();
  }
}

}  // namespace

// The root table has no header, so its values come before any section.
TomlWriteResult write_pretty_toml(const toml::table& document) {
  // The writer recurses once per level, and a deeper document would not read back.
  if (toml_nesting_depth(document) > kMaxTomlNesting) return Unexpected(std::string(kTomlTooDeep));
  TomlEmitter emitter;
  std::vector<std::string> path;
  write_pretty_body(emitter, document, path);
  return std::move(emitter).finish();
}

}  // namespace drux
