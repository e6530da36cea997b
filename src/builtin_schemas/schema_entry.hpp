#pragma once
/// A designated-initializer form of `FunctionSchema` for the compiled-in tables:
/// the same fields in the same order, with the maps written as lists of pairs, so
/// that an entry reads as data: `schema({.positional = positional(1, 1), .options =
/// {"ALL"}})`. Fields that an entry does not name keep the defaults of
/// `FunctionSchema`. No hand-written entry sets `path_keywords`, so it has no field
/// here.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "schema/schema.hpp"

namespace drux {

struct SchemaEntry {
  using Words = std::vector<std::string>;
  template <typename V>
  using Pairs = std::vector<std::pair<std::string, V>>;

  std::optional<PositionalSpec> positional;
  bool no_break_first_argument = false;
  Words simple_keywords;
  Words options;
  Words one_value_keywords;
  Words multi_value_keywords;
  Pairs<ListType> list_keyword_types;
  ListType default_list_type;
  std::vector<CompoundListKeyword> compound_list_keywords;
  Pairs<FunctionSchema> modes;
  Pairs<FunctionSchema> subparsers;
};

/// The schema that `entry` describes; map entries are inserted in the order listed.
FunctionSchema schema(SchemaEntry entry);

/// A `PositionalSpec` with `min` and `max`; a `max` of 0 sets no limit.
inline PositionalSpec positional(std::uint64_t min, std::uint64_t max) { return {min, max}; }

/// A schema that sets nothing but its positional bounds.
FunctionSchema positional_only(std::uint64_t min, std::uint64_t max);

}  // namespace drux
