#pragma once
/// Reading a record from TOML by a table of its fields: each field is a key, the
/// second names that fill the same field, and the reader of its value. A record is
/// written either as a table of its keys or as an array of its fields in the order
/// of the table. Keys compare byte for byte; unknown keys are skipped without
/// looking at their values; the first value that does not fit fails the record.
/// The value helpers at the end serve the field readers of both the schema and
/// the configuration reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <toml++/toml.h>

namespace drux {

template <typename Record>
struct TomlField {
  std::string_view key;
  /// Reads the field's value into `record`; false when the value does not fit.
  bool (*read)(const toml::node& value, Record& record);
  /// The record fails when the field is absent.
  bool required = false;
  /// Second names of the field; empty entries are unused.
  std::array<std::string_view, 2> second_names = {};
};

/// True when `key` names `field`, by its key or by a second name.
template <typename Record>
bool names_field(std::string_view key, const TomlField<Record>& field) {
  if (key == field.key) return true;
  for (std::string_view name : field.second_names)
    if (!name.empty() && key == name) return true;
  return false;
}

/// The fields of `Record`, deduced from the record argument alone.
template <typename Record>
using TomlFields = std::type_identity_t<std::span<const TomlField<Record>>>;

/// Reads the record from a table. A key and its second name, or two second names
/// of one field, fail the record together: they would fill the field twice.
template <typename Record>
bool read_record_table(const toml::table& table, TomlFields<Record> fields, Record& record) {
  std::vector<bool> filled(fields.size());
  for (auto&& [key, value] : table) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!names_field(key.str(), fields[i])) continue;
      if (filled[i] || !fields[i].read(value, record)) return false;
      filled[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].required && !filled[i]) return false;
  return true;
}

/// Reads the record from an array of its fields in order. The array may end early,
/// before no required field; more elements than fields fail.
template <typename Record>
bool read_record_array(const toml::array& array, TomlFields<Record> fields, Record& record) {
  if (array.size() > fields.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= array.size()) {
      if (fields[i].required) return false;
      continue;
    }
    if (!fields[i].read(*array.get(i), record)) return false;
  }
  return true;
}

/// Stores what a reader that returns an optional read in `out`; false when it
/// read nothing.
template <typename T, typename Out>
bool store(std::optional<T> result, Out& out) {
  if (!result) return false;
  out = std::move(*result);
  return true;
}

/// Reads a count: an integer that is not negative.
inline bool read_count(const toml::node& value, std::uint64_t& out) {
  const auto* integer = value.as_integer();
  if (integer == nullptr || integer->get() < 0) return false;
  out = static_cast<std::uint64_t>(integer->get());
  return true;
}

}  // namespace drux
