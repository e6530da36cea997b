/*
 * Turns the designated-initializer entry into a `FunctionSchema`. Scalar fields are copied, word
 * lists and compound keywords are moved, and the pair lists of list types, modes and sections are
 * inserted into the schema's maps one pair at a time. `positional_only` builds a schema fixed by
 * nothing but argument-count bounds.
 */
#include "builtin_schemas/schema_entry.hpp"

namespace drux {

FunctionSchema schema(SchemaEntry entry) {
  FunctionSchema result;
  result.positional = entry.positional;
  result.no_break_first_argument = entry.no_break_first_argument;
  result.simple_keywords = std::move(entry.simple_keywords);
  result.options = std::move(entry.options);
  result.one_value_keywords = std::move(entry.one_value_keywords);
  result.multi_value_keywords = std::move(entry.multi_value_keywords);
  // `insert_or_assign` lets a keyword listed twice keep its later type: pairs {"A", x}, {"A", y}
  // leave "A" mapped to y.
  for (auto& [keyword, type] : entry.list_keyword_types)
    result.list_keyword_types.insert_or_assign(std::move(keyword), type);
  result.default_list_type = entry.default_list_type;
  result.compound_list_keywords = std::move(entry.compound_list_keywords);
  for (auto& [key, mode] : entry.modes) result.modes.insert_or_assign(std::move(key), std::move(mode));
  for (auto& [key, section] : entry.subparsers) result.subparsers.insert_or_assign(std::move(key), std::move(section));
  return result;
}

FunctionSchema positional_only(std::uint64_t min, std::uint64_t max) {
  FunctionSchema result;
  result.positional = positional(min, max);
  return result;
}

}  // namespace drux
