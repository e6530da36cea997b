/*
 * Builds a `FunctionSchema` from a `SchemaSpec` field by field. Plain fields are copied, lists are
 * moved, and each pair of list types, modes and subparsers is inserted into the matching map in
 * listed order. `positional_only` gives a schema that sets only its positional bounds.
 */
#include "builtin_schemas/schema_spec.hpp"

namespace drux {

// `spec` is taken by value, so moving its lists and pair keys out empties no caller's data.
FunctionSchema schema(SchemaSpec spec) {
  FunctionSchema result;
  result.positional = spec.positional;
  result.no_break_first_argument = spec.no_break_first_argument;
  result.simple_keywords = std::move(spec.simple_keywords);
  result.options = std::move(spec.options);
  result.one_value_keywords = std::move(spec.one_value_keywords);
  result.multi_value_keywords = std::move(spec.multi_value_keywords);
  // A repeated keyword is assigned again, not rejected, so the last pair listed for it is the one
  // kept.
  for (auto& [keyword, type] : spec.list_keyword_types)
    result.list_keyword_types.insert_or_assign(std::move(keyword), type);
  result.default_list_type = spec.default_list_type;
  result.compound_list_keywords = std::move(spec.compound_list_keywords);
  for (auto& [key, mode] : spec.modes) result.modes.insert_or_assign(std::move(key), std::move(mode));
  for (auto& [key, section] : spec.subparsers) result.subparsers.insert_or_assign(std::move(key), std::move(section));
  return result;
}

FunctionSchema positional_only(std::uint64_t min, std::uint64_t max) {
  FunctionSchema result;
  result.positional = positional(min, max);
  return result;
}

}  // namespace drux
