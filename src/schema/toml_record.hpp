#pragma once
/// Reading a record from TOML by a table of its fields: each field is a key, the
/// second names that fill the same field, and the reader of its value. A record is
/// written either as a table of its keys or as an array of its fields in the order
/// of the table. Keys compare byte for byte; unknown keys are skipped without
/// looking at their values, and noted; the first value that does not fit fails the
/// record, and says why. The value helpers at the end serve the field readers of
/// both the schema and the configuration reader.
///
/// Every reader takes the `TomlPlace` of its value: the keys that lead to it, and the
/// report where a reader notes why the value does not fit and which keys it skipped.
/// A reason names the value by its dotted key and says what it must be
/// ("function_schemas.f.options[1] must be a string"). The key is built only when
/// there is something to say, so a read that fits costs no text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <toml++/toml.h>

namespace drux {

/// What the readers of one value found to say.
struct TomlReadReport {
  /// Why the value does not fit, the first reason given; empty while it fits.
  std::string failure;
  /// The dotted keys that were skipped as unknown, in the order they were met.
  std::vector<std::string> unknown_keys;
  /// The dotted keys of entries that a lookup never finds, since it lower-cases the
  /// name it looks for and these names are not lower case; in document order.
  std::vector<std::string> unlowered_keys;
};

/// Where a value being read stands: the table keys and array indices that lead to
/// it from the top of its document, and the report that its readers fill. A place
/// refers to the place it was made from, so it lives on the stack of the reader
/// that made it and is passed down, never kept.
class TomlPlace {
 public:
  /// The top of a document.
  explicit TomlPlace(TomlReadReport& report) : report_(&report) {}

  /// The place of the value under `key` of the table here.
  TomlPlace key(std::string_view key) const { return TomlPlace(*this, key, 0); }
  /// The place of the element `index` of the array here.
  TomlPlace element(std::size_t index) const { return TomlPlace(*this, {}, index + 1); }

  /// The dotted key of the place: the keys from the top joined by ".", each written
  /// as TOML writes a key (bare when it is made of ASCII letters, digits, "-" and "_",
  /// else quoted as a basic string), and an array element as its index in brackets
  /// after its array: `function_schemas."my.func".compound_list_keywords[0].name`.
  /// Empty at the top.
  std::string dotted() const;

  /// Notes that the value here does not fit: "{dotted key} {requirement}" (the top
  /// reads "the value"), such as "line_width must be an integer of 0 or more". The
  /// first reason noted is kept, since it names the innermost value. Returns false,
  /// for the reader to return.
  bool fail(std::string_view requirement) const;

  /// Notes that `key` of the table here was skipped as unknown.
  void skip_unknown(std::string_view key) const;

  /// Notes that the entry `key` of the table here is never found, its name not
  /// being lower case.
  void note_unlowered(std::string_view key) const;

 private:
  TomlPlace(const TomlPlace& parent, std::string_view key, std::size_t element)
      : report_(parent.report_), parent_(&parent), key_(key), element_(element) {}

  TomlReadReport* report_;
  const TomlPlace* parent_ = nullptr;
  std::string_view key_;
  /// One more than the index of the array element; 0 for a table key or the top.
  std::size_t element_ = 0;
};

/// What a record that may be written as a table or as an array of its fields must
/// be, when it is neither.
inline constexpr std::string_view kTableOrFieldArray = "must be a table, or an array of its fields in order";

template <typename Record>
struct TomlField {
  std::string_view key;
  /// Reads the field's value, which stands at `at`, into `record`; false, with the
  /// reason noted, when the value does not fit.
  bool (*read)(const toml::node& value, Record& record, const TomlPlace& at);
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

/// `names` joined by ", ", the last two by `last`: "a, b and c" for " and ".
inline std::string join_names(const std::vector<std::string_view>& names, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last : ", ";
    text += names[i];
  }
  return text;
}

/// The key and the second names of `field`: "list_keyword_types and list_types".
template <typename Record>
std::string all_names(const TomlField<Record>& field) {
  std::vector<std::string_view> names{field.key};
  for (std::string_view name : field.second_names)
    if (!name.empty()) names.push_back(name);
  return join_names(names, " and ");
}

/// The fields of `Record`, deduced from the record argument alone.
template <typename Record>
using TomlFields = std::type_identity_t<std::span<const TomlField<Record>>>;

/// The names of the record's fields in order, joined by ", ": "min, max".
template <typename Record>
std::string field_names(TomlFields<Record> fields) {
  std::vector<std::string_view> names;
  for (const TomlField<Record>& field : fields) names.push_back(field.key);
  return join_names(names, ", ");
}

/// Reads the record from the table at `at`. A key and its second name, or two
/// second names of one field, fail the record together: they would fill the field
/// twice.
template <typename Record>
bool read_record_table(const toml::table& table, TomlFields<Record> fields, Record& record, const TomlPlace& at) {
  std::vector<bool> filled(fields.size());
  for (auto&& [key, value] : table) {
    std::size_t i = 0;
    while (i < fields.size() && !names_field(key.str(), fields[i])) ++i;
    if (i == fields.size()) {
      at.skip_unknown(key.str());
      continue;
    }
    if (filled[i]) return at.fail("must set only one of " + all_names(fields[i]) + ", which name one field");
    if (!fields[i].read(value, record, at.key(key.str()))) return false;
    filled[i] = true;
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].required && !filled[i]) return at.fail("must set " + std::string(fields[i].key));
  return true;
}

/// Reads the record from the array at `at`, of its fields in order. The array may
/// end early, before no required field; more elements than fields fail.
template <typename Record>
bool read_record_array(const toml::array& array, TomlFields<Record> fields, Record& record, const TomlPlace& at) {
  if (array.size() > fields.size())
    return at.fail("must have at most " + std::to_string(fields.size()) + " elements: " + field_names<Record>(fields));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= array.size()) {
      if (fields[i].required) return at.fail("must set " + std::string(fields[i].key));
      continue;
    }
    if (!fields[i].read(*array.get(i), record, at.element(i))) return false;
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
inline bool read_count(const toml::node& value, std::uint64_t& out, const TomlPlace& at) {
  const auto* integer = value.as_integer();
  if (integer == nullptr || integer->get() < 0) return at.fail("must be an integer of 0 or more");
  out = static_cast<std::uint64_t>(integer->get());
  return true;
}

}  // namespace drux
