#include "generated_schemas/generated_schemas.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drux {
namespace {

/// The positional count of a row; `max` 0 sets no upper limit.
struct Positional {
  bool present;
  std::uint64_t min;
  std::uint64_t max;
};

/// A row without a positional count.
constexpr Positional none{false, 0, 0};

constexpr Positional pos(std::uint64_t min, std::uint64_t max) { return {true, min, max}; }

/// One row of the generated table. A keyword list is one string of keywords
/// separated by single spaces (keywords never contain a space); "" is an empty list.
struct GeneratedRow {
  const char* name;
  Positional positional;
  const char* options;
  const char* one_value_keywords;
  const char* multi_value_keywords;
};

constexpr GeneratedRow row(const char* name, Positional positional = none, const char* options = "",
                           const char* one_value = "", const char* multi_value = "") {
  return {name, positional, options, one_value, multi_value};
}

constexpr GeneratedRow kRows[] = {
#include "generated_schemas/generated_rows.inc"
};

/// Whether the names are lower-case ASCII and strictly ascending in byte order.
constexpr bool rows_are_sorted_and_lower_case() {
  std::string_view previous;
  for (const GeneratedRow& r : kRows) {
    std::string_view name = r.name;
    for (char c : name)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    if (!previous.empty() && !(previous < name)) return false;
    previous = name;
  }
  return true;
}
static_assert(rows_are_sorted_and_lower_case(), "generated rows must be sorted, unique and lower-case");

/// Splits a space-separated keyword list into owned strings, in their order.
std::vector<std::string> keyword_list(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    ++count;
    const std::size_t space = text.find(' ', at);
    at = space == std::string_view::npos ? text.size() : space + 1;
  }
  std::vector<std::string> keywords;
  keywords.reserve(count);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    keywords.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return keywords;
}

}  // namespace

SchemaMap generated_schemas() {
  SchemaMap schemas;
  for (const GeneratedRow& r : kRows) {
    FunctionSchema schema;
    if (r.positional.present) schema.positional = PositionalSpec{r.positional.min, r.positional.max};
    schema.options = keyword_list(r.options);
    schema.one_value_keywords = keyword_list(r.one_value_keywords);
    schema.multi_value_keywords = keyword_list(r.multi_value_keywords);
    schemas.insert_or_assign(std::string(r.name), std::move(schema));
  }
  return schemas;
}

}  // namespace drux
