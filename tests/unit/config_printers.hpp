#pragma once
// GoogleTest printers for the configuration records, so that a failed comparison
// shows each field by name (`line_width: 80` against `line_width: 100`) instead of
// the bytes of the object. Found by argument-dependent lookup: they live in the
// records' own namespace.

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "formatter/layout_settings.hpp"

namespace drux {

inline void PrintTo(IndentStyle style, std::ostream* os) { *os << (style == IndentStyle::tab ? "tab" : "space"); }

namespace testing_detail {

inline void print_layout_fields(const LayoutSettings& settings, std::ostream* os) {
  *os << "indent_style: ";
  PrintTo(settings.indent_style, os);
  *os << ", indent_width: " << settings.indent_width << ", line_width: " << settings.line_width
      << ", source_vertical_list_threshold: " << settings.source_vertical_list_threshold;
}

}  // namespace testing_detail

inline void PrintTo(const LayoutSettings& settings, std::ostream* os) {
  *os << "{ ";
  testing_detail::print_layout_fields(settings, os);
  *os << " }";
}

/// The schemas are shown by their names, sorted, as long as there are few of them; a
/// table with the compiled-in schemas is shown by its size alone.
inline void PrintTo(const Config& config, std::ostream* os) {
  constexpr std::size_t kMostNamesShown = 16;
  *os << "{ ";
  testing_detail::print_layout_fields(config, os);
  const SchemaMap& schemas = config.function_schemas.schemas;
  *os << ", function_schemas: " << schemas.size() << (schemas.size() == 1 ? " entry" : " entries");
  if (!schemas.empty() && schemas.size() <= kMostNamesShown) {
    std::vector<std::string_view> names;
    for (const auto& entry : schemas) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    *os << " (";
    for (std::size_t i = 0; i < names.size(); ++i) *os << (i > 0 ? ", " : "") << names[i];
    *os << ")";
  }
  *os << " }";
}

}  // namespace drux
